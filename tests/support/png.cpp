/*
 * Turns pixel vectors into PNG files through a Screen that borrows them, and reads files back
 * through an SDL surface converted to one fixed format.
 */
#include "tests/support/png.h"

#include "display/screen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int width, int height)
{
    std::vector<Color> pixels;
    pixels.reserve(rgb.size());
    // Fills the alpha byte: 0x00112233 becomes 0xFF112233.
    for (std::uint32_t p : rgb) pixels.push_back(Color(0xFF000000u | p));
    Screen picture;  // only a buffer: no window
    picture.width = width;
    picture.height = height;
    picture.pixels = pixels.data();
    const bool saved = picture.SavePng(path.c_str());
    if (!saved) std::fprintf(stderr, "%s\n", picture.SaveError());
    // The vector owns the buffer, so the Screen gives up its pointer before it is destroyed.
    picture.pixels = nullptr;
    return saved;
}

bool ReadPng(const std::string& path, std::vector<std::uint32_t>& argb, int& width, int& height)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return false;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed before the check, so a failed conversion does not leak it; the outputs are still
    // untouched then.
    SDL_FreeSurface(loaded);
    if (surface == nullptr) return false;
    width = surface->w;
    height = surface->h;
    argb.resize(std::size_t(width) * std::size_t(height));
    // Row by row, since the surface's pitch may exceed width * 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(argb.data() + std::size_t(y) * std::size_t(width),
                    static_cast<const unsigned char*>(surface->pixels) +
                        std::size_t(y) * std::size_t(surface->pitch),
                    std::size_t(width) * 4);
    SDL_FreeSurface(surface);
    return true;
}

bool ReadPngSized(const std::string& path, std::vector<std::uint32_t>& argb, int width, int height)
{
    int w = 0, h = 0;
    // On a size mismatch `argb` already holds the file's pixels.
    return ReadPng(path, argb, w, h) && w == width && h == height;
}
