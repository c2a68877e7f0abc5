// The decoders Image::Load uses itself instead of SDL2_image's: libpng for
// every PNG and giflib for a GIF's first frame. Each takes bytes that
// image_format::Inspect found Fine, holds the result to the load limit again
// before it allocates, and gives straight-alpha pixels or the reason it could
// not. Internal to the loader; not installed.
#pragma once

#include "display/color.h"
#include "display/files/image_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace image_decode {

struct Result {
    Color* pixels = nullptr;  // from Allocate; the caller owns it on success
    int width = 0, height = 0;
    image_format::Verdict verdict = image_format::Verdict::Corrupt;  // when it fails
    char detail[120] = {};
};

// The file's bytes as a decoder's read callback takes them, in turn.
struct Bytes {
    const unsigned char* data;
    std::size_t size, at;

    std::size_t Left() const { return size - at; }
    // Up to n of the bytes not read yet into out; how many.
    std::size_t Take(void* out, std::size_t n)
    {
        const std::size_t count = n < Left() ? n : Left();
        std::memcpy(out, data + at, count);
        at += count;
        return count;
    }
};

// width x height pixels, 64-byte aligned as Image keeps them, or null when
// the size overflows or the memory is not there. Freed with Free.
Color* Allocate(int width, int height);
void Free(Color* pixels);

// The whole image through libpng: palette, grey, 16-bit (cut to 8 bits after
// the tRNS key is matched at full depth) and interlaced, as 8-bit ARGB.
bool DecodePng(const unsigned char* data, std::size_t size, std::int64_t limit, Result& result);

// The first frame only, through giflib, on a canvas the size of the logical
// screen that is transparent (word 0) where the frame is not drawn or uses
// its transparent index.
bool DecodeGif(const unsigned char* data, std::size_t size, std::int64_t limit, Result& result);

}  // namespace image_decode
