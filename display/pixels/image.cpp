#include "display/image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The toolkit's one-line end, as CSDL::Error prints it, without the media
// library: images are made and drawn without one.
[[noreturn]] void Fail(const char* where, const char* what)
{
    std::printf("Error in %s : %s\n", where, what);
    std::exit(1);
}

Color* Allocate(int width, int height)
{
    // Held to the limit before the multiply: with a 32-bit size_t (wasm32)
    // the product itself would wrap, to a buffer too small for the image.
    if (std::size_t(height) > PTRDIFF_MAX / sizeof(Color) / std::size_t(width))
        Fail("Image::Image", "the image is too large");
    const std::size_t count = std::size_t(width) * std::size_t(height);
    Color* pixels = new (std::align_val_t(Image::kAlignment), std::nothrow) Color[count];
    if (pixels == nullptr) Fail("Image::Image", "out of memory");
    // Every byte 0; Color is trivially copyable, so raw bytes are a value.
    std::memset(static_cast<void*>(pixels), 0, count * sizeof(Color));
    return pixels;
}

}  // namespace

Image::Image(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    pixels_ = Allocate(width, height);
    width_ = width;
    height_ = height;
}

Image::Image(Image&& other) noexcept
    : pixels_(other.pixels_), width_(other.width_), height_(other.height_),
      loadLimit_(other.loadLimit_)
{
    std::memcpy(error_, other.error_, sizeof error_);
    other.pixels_ = nullptr;
    other.width_ = other.height_ = 0;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    pixels_ = other.pixels_;
    width_ = other.width_;
    height_ = other.height_;
    loadLimit_ = other.loadLimit_;
    std::memcpy(error_, other.error_, sizeof error_);
    other.pixels_ = nullptr;
    other.width_ = other.height_ = 0;
    return *this;
}

Image::~Image() { Release(); }

void Image::Release()
{
    if (pixels_ != nullptr) ::operator delete[](pixels_, std::align_val_t(kAlignment));
    pixels_ = nullptr;
    width_ = height_ = 0;
}

Image Image::Copy() const
{
    Image copy(width_, height_);
    if (pixels_ != nullptr)
        std::memcpy(static_cast<void*>(copy.pixels_), pixels_,
                    std::size_t(width_) * std::size_t(height_) * sizeof(Color));
    copy.loadLimit_ = loadLimit_;
    return copy;
}
