// The demo: a white circle octant on black, drawn once and re-presented
// every 20 ms until the window is closed.
#include "app/octant.h"
#include "display/screen.h"
#include "input/input.h"

#include <SDL.h>  // on Windows, SDL's entry shim calls this main

int main(int argc, char* argv[])
{
    (void)argc;
    (void)argv;

    screen.Open("Bresenham circle", 640, 480);
    screen.CreateBuffer();
    screen.Clear(Color(0, 0, 0, 255));
    PlotOctant(320, 240, 150, Color(255, 255, 255, 255));

    while (!input.QuitRequested()) {
        screen.Present();
        input.Delay(20);
        input.Update();
    }

    screen.Close();
    return 0;
}
