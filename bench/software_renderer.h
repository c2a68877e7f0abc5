// SDL's software renderer drawing straight into a benchmark's own pixels
// (width x height, ARGB8888, no padding), on the dummy video driver: how the
// SDL2_gfx peers draw into the same pixels the toolkit draws into. Ends the
// run when SDL cannot make one.
#pragma once

#include <SDL.h>

#include <cstdlib>

inline SDL_Renderer* SoftwareRendererOver(void* pixels, int width, int height)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* made = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (made == nullptr) std::abort();
    return made;
}
