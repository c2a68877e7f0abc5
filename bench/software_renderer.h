// SDL's software renderer drawing straight into a benchmark's own pixels
// (ARGB8888, as the toolkit's): how the SDL peers draw into the same pixels
// the toolkit draws into. Each helper ends the run when SDL cannot make what
// it asks for: a benchmark without its peer measures nothing.
#pragma once

#include <SDL.h>

#include <cstdlib>

// The pixels (width x height, stride pixels a row) as an SDL surface, not copied.
inline SDL_Surface* SurfaceOver(void* pixels, int width, int height, int stride)
{
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, stride * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

// A software renderer into the surface, scaling textures by the nearest texel
// as the toolkit does.
inline SDL_Renderer* NearestRendererInto(SDL_Surface* target)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Renderer* made = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (made == nullptr) std::abort();
    return made;
}

// The surface's pixels as the renderer's texture, drawn with the blend mode.
inline SDL_Texture* TextureFrom(SDL_Renderer* renderer, SDL_Surface* pixels, SDL_BlendMode mode)
{
    SDL_Texture* made = SDL_CreateTextureFromSurface(renderer, pixels);
    if (made == nullptr) std::abort();
    SDL_SetTextureBlendMode(made, mode);
    return made;
}

// A software renderer over pixels of width x height with no padding, on the
// dummy video driver: for the SDL2_gfx peers.
inline SDL_Renderer* SoftwareRendererOver(void* pixels, int width, int height)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
    SDL_Surface* surface = SurfaceOver(pixels, width, height, width);
    SDL_Renderer* made = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (made == nullptr) std::abort();
    return made;
}

// A benchmark's World (its pictures and their SDL peers), made by make on
// first use after SDL starts without subsystems, and kept to the end of the
// run so that no case times the setting up.
template <typename World> World& MadeOnce(void (*make)(World&))
{
    static World* world = nullptr;
    if (world != nullptr) return *world;
    if (SDL_Init(0) != 0) std::abort();
    world = new World;
    make(*world);
    return *world;
}
