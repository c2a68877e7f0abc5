// The demo written as directly as SDL allows, with no toolkit in between:
// the baseline the whole-process benchmark holds the real program against.
#include "bench/demo_picture.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// Draws one picture, then uploads and presents it again and again, with a 20 ms pause each time,
// until a quit event arrives. Each creation step runs only if the one before gave a non-null
// pointer, so the single check of the texture catches a failure in any of them. Teardown runs in
// the reverse order of creation.
int main(int, char*[])
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Bresenham circle", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STATIC, 640, 480)
                                    : nullptr;
    if (texture == nullptr) {
        std::printf("%s\n", SDL_GetError());
        return 1;
    }
    // Static because 640 * 480 * 4 = 1,228,800 bytes would take much of a usual stack.
    static std::uint32_t pixels[640 * 480];
    DrawDemoPicture(pixels);

    bool quit = false;
    while (!quit) {
        SDL_UpdateTexture(texture, nullptr, pixels, 640 * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_Delay(20);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
