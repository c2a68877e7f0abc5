// The wrapper's members for the way frames reach the window: what draws
// Direct3D, for Screen::Open's choice of renderer, and Screen::Present's one
// copy onto the window's own surface.
#include "media/csdl.h"

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

const char* CSDL::GraphicsAdapter() { return platform::GraphicsAdapter(); }

bool CSDL::CopyOntoWindowSurface(SDL_Renderer* renderer, SDL_Window* window, SDL_Texture* texture,
                                 const void* pixels, int pitch)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0)
        return false;
    std::uint32_t format = 0;
    int w = 0, h = 0, lw = 0, lh = 0;
    float sx = 0, sy = 0;
    std::uint8_t r = 0, g = 0, b = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    SDL_RenderGetScale(renderer, &sx, &sy);
    if (SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0 || lw != 0 || lh != 0 ||
        sx != 1.0f || sy != 1.0f || SDL_GetRenderTarget(renderer) != nullptr ||
        SDL_RenderIsClipEnabled(renderer) == SDL_TRUE ||
        SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_NONE ||
        SDL_GetTextureColorMod(texture, &r, &g, &b) != 0 || (r & g & b) != 255)
        return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (viewport.x != 0 || viewport.y != 0 || viewport.w != w || viewport.h != h) return false;
    // The renderer draws onto this very surface: it is valid while the
    // window keeps its size, which the checks above and below see.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->w != w || surface->h != h ||
        surface->format->format != format || SDL_MUSTLOCK(surface))
        return false;
    if (SDL_RenderFlush(renderer) != 0) return false;
    const std::size_t rowBytes = std::size_t(w) * surface->format->BytesPerPixel;
    auto* to = static_cast<unsigned char*>(surface->pixels);
    const auto* from = static_cast<const unsigned char*>(pixels);
    if (surface->pitch == pitch && std::size_t(pitch) == rowBytes)
        std::memcpy(to, from, rowBytes * std::size_t(h));
    else
        for (int y = 0; y < h; ++y, to += surface->pitch, from += pitch)
            std::memcpy(to, from, rowBytes);
    return true;
}
