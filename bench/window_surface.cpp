// The demo's picture put on screen the cheapest way SDL has, with no
// renderer at all: the buffer copied into the window's own surface on the
// native framebuffer (XShm on X11) and shown with SDL_UpdateWindowSurface.
// The anchor the whole-process benchmark holds both present paths against.
#include "bench/demo_picture.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int, char*[])
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // not through a GL texture
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Bresenham circle", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
        std::printf("%s\n", SDL_GetError());
        return 1;
    }
    static std::uint32_t pixels[640 * 480];
    DrawDemoPicture(pixels);

    bool quit = false;
    while (!quit) {
        // Asked for every frame, as SDL may replace the surface.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) return 1;
        const SDL_PixelFormat* f = surface->format;
        if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u &&
            f->Bmask == 0xFFu) {
            for (std::ptrdiff_t row = 0; row < 480; ++row)
                std::memcpy(static_cast<char*>(surface->pixels) + row * surface->pitch,
                            pixels + row * 640, std::size_t(640) * 4);
        } else {
            SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_ARGB8888, pixels, 640 * 4, f->format,
                              surface->pixels, surface->pitch);
        }
        SDL_UpdateWindowSurface(window);
        SDL_Delay(20);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
