// Image::Load, LoadFromMemory and SavePng. The bytes are read whole, their
// header checked (image_format.h) and refused over the load limit before
// anything decodes them: PNG and GIF by libpng and giflib (image_decode.h),
// the other formats by SDL2_image, converted to ARGB8888. The pixels go into
// a new buffer, so a failure anywhere leaves the image as it was.
#include "display/files/image_decode.h"
#include "display/files/image_format.h"
#include "display/files/png_file.h"
#include "display/image.h"

#include "media/csdl.h"
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using image_format::Verdict;

// "cannot load NAME: REASON" on one line, a long name shortened in its
// middle so that the reason stays whole.
bool FailWith(char* error, std::size_t size, const char* name, const char* reason)
{
    return FileError(error, size, "cannot load", name, reason);
}
template <typename... Values>
bool Fail(char* error, std::size_t size, const char* name, const char* format, Values... values)
{
    char reason[160];
    (void)std::snprintf(reason, sizeof reason, format, values...);
    return FailWith(error, size, name, reason);
}
bool Fail(char* error, std::size_t size, const char* name, const char* reason)
{
    return FailWith(error, size, name, reason);
}

const char* Word(Verdict verdict)
{
    // In the enum's order (Fine is never worded).
    static const char* const words[] = {"fine", "not an image", "truncated", "corrupt",
                                        "too large"};
    const auto at = std::size_t(verdict);
    return at < sizeof words / sizeof words[0] ? words[at] : "not an image";
}

struct Decoded {
    Color* pixels = nullptr;
    int width = 0, height = 0;
};

void CopyArgb(const SDL_Surface* surface, Color* out)
{
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(static_cast<void*>(out + std::size_t(y) * std::size_t(surface->w)),
                    static_cast<const unsigned char*>(surface->pixels) +
                        std::size_t(y) * std::size_t(surface->pitch),
                    std::size_t(surface->w) * sizeof(Color));
}

using Decoder = SDL_Surface* (CSDL::*)(SDL_RWops*);

Decoder DecoderFor(const char* type)
{
    static const struct {
        const char* type;
        Decoder decoder;
    } decoders[] = {{"JPG", &CSDL::LoadJPG_RW},
                    {"BMP", &CSDL::LoadBMP_RW},
                    {"TGA", &CSDL::LoadTGA_RW},
                    {"QOI", &CSDL::LoadQOI_RW},
                    {"WEBP", &CSDL::LoadWEBP_RW}};
    for (const auto& entry : decoders)
        if (std::strcmp(entry.type, type) == 0) return entry.decoder;
    return nullptr;
}

// Any one block a decoder may ask for: a 32-bit surface of `limit` pixels,
// once more for padding and odd layouts, and room for tables.
std::size_t AllocationLimit(std::int64_t limit)
{
    constexpr std::int64_t kTables = std::int64_t(1) << 22;
    if (limit <= 0) return std::size_t(kTables);
    return limit > (INT64_MAX - kTables) / 8 ? SIZE_MAX : std::size_t(8 * limit + kTables);
}

// PNG or GIF through the toolkit's own use of libpng or giflib.
bool DecodeDirectly(const unsigned char* data, std::size_t size, std::int64_t limit,
                    const char* type, const char* name, Decoded& out, char* error,
                    std::size_t errorSize)
{
    image_decode::Result result;
    const bool png = std::strcmp(type, "PNG") == 0;
    if (!(png ? image_decode::DecodePng(data, size, limit, result)
              : image_decode::DecodeGif(data, size, limit, result)))
        return Fail(error, errorSize, name, "%s (%s)", Word(result.verdict), result.detail);
    out.pixels = result.pixels;
    out.width = result.width;
    out.height = result.height;
    return true;
}

bool Decode(const unsigned char* data, std::size_t size, std::int64_t limit, const char* name,
            Decoded& out, char* error, std::size_t errorSize)
{
    const image_format::Header header = image_format::Inspect(data, size, limit);
    if (header.verdict != Verdict::Fine)
        return Fail(error, errorSize, name, "%s (%s)", Word(header.verdict), header.detail);
    const Decoder decoder = DecoderFor(header.type);
    if (decoder == nullptr)
        return DecodeDirectly(data, size, limit, header.type, name, out, error, errorSize);
    if (size > std::size_t(INT_MAX))
        return Fail(error, errorSize, name, "too large (a file of %zu bytes)", size);

    SDL_RWops* source = sdl.RWFromConstMem(data, int(size));
    if (source == nullptr) return Fail(error, errorSize, name, "%s", sdl.GetError());
    // Held to the limit as well, should a decoder ask for more than the
    // header's size makes it need.
    sdl.SetAllocationLimit(AllocationLimit(limit));
    SDL_Surface* decoded = (sdl.*decoder)(source);
    sdl.SetAllocationLimit(0);
    sdl.RWclose(source);
    if (decoded == nullptr) {
        const char* why = sdl.GetError();
        if (std::strstr(why, "Out of memory") != nullptr)
            return Fail(error, errorSize, name,
                        "too large (the decoder asked for more memory "
                        "than the limit allows)");
        return Fail(error, errorSize, name, "corrupt (%s)", why);
    }
    const int width = decoded->w, height = decoded->h;
    // The decoder's own size, should it differ from the header's.
    if (width <= 0 || height <= 0 || width > limit / height) {
        sdl.FreeSurface(decoded);
        return Fail(error, errorSize, name, "too large (%d x %d pixels decoded)", width, height);
    }
    SDL_Surface* argb = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = sdl.ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        sdl.FreeSurface(decoded);
        if (argb == nullptr) return Fail(error, errorSize, name, "%s", sdl.GetError());
    }
    Color* pixels = image_decode::Allocate(width, height);
    if (pixels == nullptr) {
        sdl.FreeSurface(argb);
        return Fail(error, errorSize, name, "too large (no memory for %d x %d pixels)", width,
                    height);
    }
    CopyArgb(argb, pixels);
    sdl.FreeSurface(argb);
    out.pixels = pixels;
    out.width = width;
    out.height = height;
    return true;
}

// The largest file worth reading for `limit` pixels: 16-bit RGBA stored
// without compression, one filter byte a row, and room for other chunks.
std::int64_t FileLimit(std::int64_t limit)
{
    constexpr std::int64_t kSlack = std::int64_t(1) << 20;
    if (limit <= 0) return kSlack;
    return limit > (INT64_MAX - kSlack) / 9 ? INT64_MAX : 9 * limit + kSlack;
}

// The whole file in `bytes` (free it with std::free), or false with the reason.
bool ReadFile(const char* path, std::int64_t limit, unsigned char*& bytes, std::size_t& size,
              char* error, std::size_t errorSize)
{
    platform::WholeFile file;
    if (!platform::ReadWhole(path, FileLimit(limit), file)) {
        using platform::ReadProblem;
        switch (file.problem) {
        case ReadProblem::Missing:
            return Fail(error, errorSize, path, "missing (no such file)");
        case ReadProblem::Folder:
            return Fail(error, errorSize, path, "not an image (a folder)");
        case ReadProblem::NotRegular:
            return Fail(error, errorSize, path, "not an image (not a regular file)");
        case ReadProblem::TooLarge:
            return Fail(error, errorSize, path, "too large (a file of %lld bytes)",
                        static_cast<long long>(file.fileSize));
        case ReadProblem::NoMemory:
            return Fail(error, errorSize, path, "too large (no memory for %lld bytes)",
                        static_cast<long long>(file.fileSize));
        case ReadProblem::Short:
            return Fail(error, errorSize, path, "cannot read (%s)",
                        file.code != 0 ? std::strerror(file.code) : "the file shrank while read");
        default:
            return Fail(error, errorSize, path, "%s", std::strerror(file.code));
        }
    }
    bytes = file.bytes;
    size = file.size;
    return true;
}

}  // namespace

namespace image_decode {

Color* Allocate(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    // Held to the limit before the multiply: with a 32-bit size_t (wasm32)
    // the product itself would wrap.
    if (std::size_t(height) > PTRDIFF_MAX / sizeof(Color) / std::size_t(width)) return nullptr;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    return new (std::align_val_t(Image::kAlignment), std::nothrow) Color[count];
}

void Free(Color* pixels)
{
    if (pixels != nullptr) ::operator delete[](pixels, std::align_val_t(Image::kAlignment));
}

}  // namespace image_decode

bool Image::Load(const char* path)
{
    error_[0] = '\0';
    if (path == nullptr || path[0] == '\0')
        return Fail(error_, sizeof error_, "an image", "no file name");
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (!ReadFile(path, loadLimit_, bytes, size, error_, sizeof error_)) return false;
    Decoded decoded;
    const bool loaded = Decode(bytes, size, loadLimit_, path, decoded, error_, sizeof error_);
    std::free(bytes);
    if (!loaded) return false;
    Release();
    pixels_ = decoded.pixels;
    width_ = decoded.width;
    height_ = decoded.height;
    return true;
}

bool Image::LoadFromMemory(const void* data, std::size_t size)
{
    error_[0] = '\0';
    const char* name = "the image in memory";
    if (data == nullptr && size > 0) return Fail(error_, sizeof error_, name, "no data");
    Decoded decoded;
    if (!Decode(static_cast<const unsigned char*>(data), data == nullptr ? 0 : size, loadLimit_,
                name, decoded, error_, sizeof error_))
        return false;
    Release();
    pixels_ = decoded.pixels;
    width_ = decoded.width;
    height_ = decoded.height;
    return true;
}

bool Image::SavePng(const char* path) const
{
    error_[0] = '\0';
    if (path == nullptr || path[0] == '\0')
        return FileError(error_, sizeof error_, "cannot save", "an image", "no file name");
    if (Empty()) return FileError(error_, sizeof error_, "cannot save", path, "the image is empty");
    if (width_ > INT_MAX / int(sizeof(Color)))
        return FileError(error_, sizeof error_, "cannot save", path, "too wide for a PNG row");
    return WritePngFile(pixels_, width_, height_, width_ * int(sizeof(Color)), path, error_,
                        sizeof error_);
}
