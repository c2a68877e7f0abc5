// fit-window: a 40 x 30 buffer of 1200 distinct colours in a resizable
// window titled "Fit window" (--scale N: big pixels, N x N each). Prints
// "ready" once shown, "click X Y" in buffer pixels for each left click,
// and for F "fullscreen on|off true|false" (--fullscreen: on at once,
// before "ready"); T sets the title "Fit window, titled". For the tests of
// windows of any size.
#include "display/screen.h"
#include "input/input.h"
#include "tests/tools/frame_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    int scale = 1;
    bool fullscreen = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = int(std::strtol(argv[++i], nullptr, 10));
        if (std::strcmp(argv[i], "--fullscreen") == 0) fullscreen = true;
    }
    screen.Open("Fit window", 40, 30, scale);
    screen.CreateBuffer();
    screen.SetResizable(true);
    screen.ShowCursor(false);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            screen.SetPixel(x, y, Color(std::uint8_t(40 + 5 * x), std::uint8_t(20 + 7 * y), 100));
    if (fullscreen)
        std::printf("fullscreen on %s\n", screen.SetFullscreen(true) ? "true" : "false");
    return RunUntilQuit([&] {
        PrintClick();
        if (input.KeyPressed(KeyF)) {
            fullscreen = !fullscreen;
            std::printf("fullscreen %s %s\n", fullscreen ? "on" : "off",
                        screen.SetFullscreen(fullscreen) ? "true" : "false");
        }
        if (input.KeyPressed(KeyT)) screen.SetTitle("Fit window, titled");
    });
}
