// The transparent colour of a 16-bit RGB PNG, matched at full depth: the
// image data is inflated and unfiltered here, pass by pass, and each pixel
// compared with tRNS's six bytes. SDL2_image 2.6 keys such images by a
// wrong 8-bit colour, and 8 bits could not tell the key from its neighbours.
#include "display/image_format.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace image_format {
namespace {

constexpr int kBytes = 6;  // one 16-bit RGB pixel

std::uint32_t Be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; `previous` is the row above, or null.
bool Unfilter(unsigned filter, unsigned char* row, const unsigned char* previous, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= kBytes ? row[i - kBytes] : 0;
        const int up = previous != nullptr ? previous[i] : 0;
        const int corner = previous != nullptr && i >= kBytes ? previous[i - kBytes] : 0;
        int add = 0;
        switch (filter) {
        case 0:
            break;
        case 1:
            add = left;
            break;
        case 2:
            add = up;
            break;
        case 3:
            add = (left + up) / 2;
            break;
        case 4:
            add = Paeth(left, up, corner);
            break;
        default:
            return false;
        }
        row[i] = static_cast<unsigned char>(row[i] + add);
    }
    return true;
}

struct Pass {
    int x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole[1] = {{0, 0, 1, 1}};

int Count(int size, int start, int step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

}  // namespace

bool ApplyRgb16Key(const unsigned char* png, std::size_t size, Color* pixels, int width, int height)
{
    // The chunks were checked by Inspect: lengths inside the file, IHDR first.
    const bool interlaced = png[8 + 8 + 12] == 1;
    const unsigned char* key = nullptr;
    const Pass* passes = interlaced ? kAdam7 : kWhole;
    const int passCount = interlaced ? 7 : 1;
    std::size_t total = 0;
    for (int p = 0; p < passCount; ++p) {
        const int w = Count(width, passes[p].x0, passes[p].dx);
        if (w > 0)
            total += std::size_t(Count(height, passes[p].y0, passes[p].dy)) *
                     (1 + std::size_t(w) * kBytes);
    }
    auto* raw = static_cast<unsigned char*>(std::malloc(total + 1));
    if (raw == nullptr) return false;

    z_stream stream{};
    bool fine = inflateInit(&stream) == Z_OK;
    stream.next_out = raw;
    stream.avail_out = uInt(total + 1);  // one spare byte shows data beyond the image
    int status = Z_OK;
    for (std::size_t at = 8; fine && at + 12 <= size;) {
        const std::uint32_t length = Be32(png + at);
        const unsigned char* type = png + at + 4;
        if (std::memcmp(type, "tRNS", 4) == 0 && length == kBytes) key = type + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 && status == Z_OK) {
            stream.next_in = const_cast<unsigned char*>(type + 4);
            stream.avail_in = length;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) fine = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += std::size_t(length) + 12;
    }
    fine = fine && key != nullptr && stream.total_out >= total;
    inflateEnd(&stream);

    unsigned char* row = raw;
    for (int p = 0; fine && p < passCount; ++p) {
        const int w = Count(width, passes[p].x0, passes[p].dx);
        const int h = w > 0 ? Count(height, passes[p].y0, passes[p].dy) : 0;
        const std::size_t n = std::size_t(w) * kBytes;
        const unsigned char* previous = nullptr;
        for (int j = 0; fine && j < h; ++j) {
            fine = Unfilter(row[0], row + 1, previous, n);
            for (int i = 0; fine && i < w; ++i) {
                Color& c =
                    pixels[std::size_t(passes[p].y0 + j * passes[p].dy) * std::size_t(width) +
                           std::size_t(passes[p].x0 + i * passes[p].dx)];
                const bool keyed = std::memcmp(row + 1 + std::size_t(i) * kBytes, key, kBytes) == 0;
                c = Color((c.argb & 0x00FFFFFFu) | (keyed ? 0u : 0xFF000000u));
            }
            previous = row + 1;
            row += n + 1;
        }
    }
    std::free(raw);
    return fine;
}

}  // namespace image_format
