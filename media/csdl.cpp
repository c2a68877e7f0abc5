#include "media/csdl.h"

#include <cstdio>
#include <cstdlib>

CSDL sdl;

int CSDL::Init(std::uint32_t flags)
{
    int result = SDL_Init(flags);
    if (result != 0) Error("CSDL::Init");
    return result;
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags)
{
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (window == nullptr) Error("CSDL::CreateWindow");
    return window;
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, std::uint32_t flags)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (renderer == nullptr) Error("CSDL::CreateRenderer");
    return renderer;
}

int CSDL::SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a)
{
    int result = SDL_SetRenderDrawColor(renderer, r, g, b, a);
    if (result != 0) Error("CSDL::SetRenderDrawColor");
    return result;
}

int CSDL::RenderClear(SDL_Renderer* renderer)
{
    int result = SDL_RenderClear(renderer);
    if (result != 0) Error("CSDL::RenderClear");
    return result;
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, std::uint32_t format, int access, int w,
                                 int h)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr) Error("CSDL::CreateTexture");
    return texture;
}

int CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    int result = SDL_UpdateTexture(texture, rect, pixels, pitch);
    if (result != 0) Error("CSDL::UpdateTexture");
    return result;
}

int CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                     const SDL_Rect* dst)
{
    int result = SDL_RenderCopy(renderer, texture, src, dst);
    if (result != 0) Error("CSDL::RenderCopy");
    return result;
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }
void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }
void CSDL::RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }
void CSDL::Quit() { SDL_Quit(); }
void CSDL::Delay(std::uint32_t ms) { SDL_Delay(ms); }
int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }
std::uint64_t CSDL::GetPerformanceCounter() { return SDL_GetPerformanceCounter(); }
std::uint64_t CSDL::GetPerformanceFrequency() { return SDL_GetPerformanceFrequency(); }

void CSDL::Error(const char* where)
{
    // Fetched first: nothing may run between the failure and reading its text.
    const char* what = SDL_GetError();
    Error(where, what);
}

void CSDL::Error(const char* where, const char* what)
{
    std::printf("Error in %s : %s\n", where, what);
    std::exit(1);  // the normal exit flushes standard output
}
