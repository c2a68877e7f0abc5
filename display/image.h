// Image: a picture the program owns, width x height colours in rows without
// gaps, 64-byte aligned, every pixel 0 (transparent black) when made.
// Movable, never copied by accident: Copy() makes a copy on purpose.
#pragma once

#include "display/canvas.h"
#include "display/color.h"

#include <cstddef>
#include <cstdint>

class Image {
public:
    Image() = default;
    // A side of 0 or less gives an empty image. A size whose bytes overflow
    // or cannot be allocated ends the program with one line, as a failed
    // media call does.
    Image(int width, int height);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;  // moved-from is empty
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    Image Copy() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_ == nullptr; }
    Color* Pixels() { return pixels_; }
    const Color* Pixels() const { return pixels_; }

    // The whole image as a drawing target and blit source (stride = width).
    ::Canvas Canvas() const
    {
        const ::Canvas whole{pixels_, width_, height_, width_};
        return whole;
    }

    // PNG, GIF (first frame), JPEG, BMP, TGA, QOI and WebP, as straight-alpha
    // colours; anything else (TIFF, PNM, XPM, PCX, ICO, ...) is refused as
    // not an image. On failure: false, the image as it
    // was, and a one-line reason naming the file in Error(). A file whose
    // header claims more than LoadLimit() pixels is refused before decoding.
    bool Load(const char* path);
    bool LoadFromMemory(const void* data, std::size_t size);
    // As Screen::SavePng, but alpha as it is (an image is data): 8-bit RGBA,
    // written beside `path` and renamed over it once on disk; false with the
    // reason in Error() otherwise.
    bool SavePng(const char* path) const;
    const char* Error() const { return error_; }

    static constexpr std::int64_t kDefaultLoadLimit = std::int64_t(1) << 26;
    std::int64_t LoadLimit() const { return loadLimit_; }
    void SetLoadLimit(std::int64_t pixels) { loadLimit_ = pixels; }

    static constexpr std::size_t kAlignment = 64;

private:
    void Release();

    Color* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::int64_t loadLimit_ = kDefaultLoadLimit;
    mutable char error_[256] = {};
};
