// big-pixels [SCALE]: a 4 x 3 buffer of twelve distinct colours, their
// alphas from 0 to 253 (the window shows every pixel opaque), shown at
// SCALE (5 unless given) in a window titled "Big pixels"; prints
// "renderer NAME" (SDL's name of the renderer presenting) and "ready" once
// shown, and "click X Y" in buffer pixels for each left click. For the
// big-pixel tests.
#include "display/screen.h"
#include "input/input.h"
#include "media/csdl.h"
#include "tests/tools/frame_loop.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    const int scale = argc > 1 ? int(std::strtol(argv[1], nullptr, 10)) : 5;
    screen.Open("Big pixels", 4, 3, scale);
    SDL_RendererInfo info{};
    if (sdl.GetRendererInfo(screen.renderer, &info) == 0) std::printf("renderer %s\n", info.name);
    screen.CreateBuffer();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            screen.SetPixel(x, y,
                            Color(std::uint8_t(40 + 60 * x), std::uint8_t(60 + 80 * y),
                                  std::uint8_t(200 - 15 * (x + 4 * y)),
                                  std::uint8_t(23 * (x + 4 * y))));
    return RunUntilQuit(PrintClick);
}
