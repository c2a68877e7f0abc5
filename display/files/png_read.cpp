// DecodePng: libpng reading from memory. libpng reports errors by longjmp,
// so the part that calls it is a C-style function without objects that have
// destructors, and what must be freed after an error lives in the caller's
// PngSource, outside the frame that setjmp saves.
#include "display/files/image_decode.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace image_decode {
namespace {

using image_format::Verdict;

struct PngSource {
    Bytes bytes;
    std::int64_t limit;
    Color* pixels;
    png_bytep* rows;
    Verdict verdict;
    char message[96];
};

void ReadBytes(png_structp png, png_bytep out, std::size_t n)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->bytes.Left() < n) {
        source->verdict = Verdict::Truncated;
        png_error(png, "the file ends inside the image");
    }
    source->bytes.Take(out, n);
}

void OnError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    (void)std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Fills source->pixels; false with source->verdict and message otherwise.
bool Read(png_structp png, png_infop info, PngSource* source, int* width, int* height)
{
    if (setjmp(png_jmpbuf(png)) != 0) return false;  // NOLINT(cert-err52-cpp): libpng's errors
    png_set_read_fn(png, source, ReadBytes);
    // The load limit is the rule, not libpng's default of a million a side.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || std::int64_t(w) > source->limit / std::int64_t(h)) {
        source->verdict = Verdict::TooLarge;
        png_error(png, "more pixels than the limit");
    }
    png_set_expand(png);    // palette to RGB, small greys to 8 bits, tRNS to alpha
    png_set_strip_16(png);  // after the expansion, so a 16-bit key matches at 16 bits
    png_set_gray_to_rgb(png);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    png_set_swap_alpha(png);  // A, R, G, B bytes: one 0xAARRGGBB word
    png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
#else
    png_set_bgr(png);  // B, G, R, A bytes: one 0xAARRGGBB word
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
#endif
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * sizeof(Color))
        png_error(png, "rows of an unexpected size after conversion");
    source->pixels = Allocate(int(w), int(h));
    source->rows = static_cast<png_bytep*>(std::malloc(std::size_t(h) * sizeof(png_bytep)));
    if (source->pixels == nullptr || source->rows == nullptr) {
        source->verdict = Verdict::TooLarge;
        png_error(png, "no memory for the pixels");
    }
    for (png_uint_32 y = 0; y < h; ++y)
        source->rows[y] = reinterpret_cast<png_bytep>(source->pixels + std::size_t(y) * w);
    png_read_image(png, source->rows);
    png_read_end(png, nullptr);
    *width = int(w);
    *height = int(h);
    return true;
}

}  // namespace

bool DecodePng(const unsigned char* data, std::size_t size, std::int64_t limit, Result& result)
{
    PngSource source{{data, size, 0}, limit, nullptr, nullptr, Verdict::Corrupt, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    int width = 0, height = 0;
    const bool read = info != nullptr && Read(png, info, &source, &width, &height);
    if (info == nullptr) {
        source.verdict = Verdict::TooLarge;
        (void)std::snprintf(source.message, sizeof source.message, "no memory for libpng");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(source.rows);
    if (!read) {
        Free(source.pixels);
        result.verdict = source.verdict;
        (void)std::snprintf(result.detail, sizeof result.detail, "%s", source.message);
        return false;
    }
    result.pixels = source.pixels;
    result.width = width;
    result.height = height;
    return true;
}

}  // namespace image_decode
