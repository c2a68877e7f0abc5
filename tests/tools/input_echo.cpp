// input-echo: a window titled "Input echo" that prints, one line each, what
// every Update saw: "down N" and "up N" for keys by scancode, "text T" for
// typed text and "wheel X Y" for wheel steps; "ready" once the first frame is
// on screen. Standard output is flushed after every drain. The keyboard tests
// drive it through XTest.
#include "display/screen.h"
#include "input/input.h"
#include "tests/tools/frame_loop.h"

#include <cstdio>

int main(int, char*[])
{
    screen.Open("Input echo", 160, 120);
    screen.CreateBuffer();
    screen.Clear(Color(0, 0, 0, 255));
    return RunUntilQuit([] {
        for (int key = 0; key < KeyCount; ++key) {
            if (input.KeyPressed(key)) std::printf("down %d\n", key);
            if (input.KeyReleased(key)) std::printf("up %d\n", key);
        }
        if (input.Text()[0] != '\0') std::printf("text %s\n", input.Text());
        if (input.wheelX != 0 || input.wheelY != 0)
            std::printf("wheel %d %d\n", input.wheelX, input.wheelY);
    });
}
