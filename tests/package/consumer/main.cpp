// A program of one's own, built against the toolkit from outside its tree:
// opens a 40 x 24 screen, draws, saves consumer.png and ends.
#include "display/screen.h"
#include "input/input.h"
#include "picture.h"

#include <cstdio>

int main(int, char*[])
{
    screen.Open("Consumer", 40, 24);
    screen.CreateBuffer();
    DrawConsumerPicture();
    screen.Present();
    input.Update();
    const bool saved = screen.SavePng("consumer.png");
    if (!saved) std::printf("%s\n", screen.SaveError());
    screen.Close();
    return saved ? 0 : 1;
}
