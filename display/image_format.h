// What a picture file claims before anything decodes it: its format and its
// size, read from the header alone, and for PNG a walk over every chunk with
// its CRC. Image::Load refuses what this finds wrong and refuses sizes over
// the load limit here, so a small file cannot make the decoder allocate
// gigabytes. No media library: it reads bytes only.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>

namespace image_format {

enum class Verdict {
    Fine,        // the header holds together; the size is in width x height
    NotAnImage,  // no format the toolkit reads
    Truncated,   // the file ends before its structure does
    Corrupt,     // a field, a checksum or the order of the parts is wrong
    TooLarge,    // the header claims more pixels than the limit
};

struct Header {
    Verdict verdict = Verdict::NotAnImage;
    const char* type = nullptr;  // SDL2_image's name for the format ("PNG", "JPG", ...)
    std::int64_t width = 0, height = 0;
    // A grey PNG with a tRNS chunk: SDL2_image 2.6 hands back its grey and
    // alpha bytes as if they were an RGB565 pixel; the loader reads them itself.
    bool greyWithTransparency = false;
    // A 16-bit RGB PNG with a tRNS chunk: SDL2_image 2.6 keys it by a wrong
    // 8-bit colour; ApplyRgb16Key sets its alpha instead.
    bool rgb16WithTransparency = false;
    // For GIF: where the first frame's descriptor, its LZW code size and its
    // end are (see RewriteGif).
    std::size_t firstFrameAt = 0, firstFrameCode = 0, firstFrameEnd = 0;
    char detail[96] = {};  // why, for every verdict but Fine
};

// Reads the format's header; for PNG also every chunk up to IEND, for JPEG
// every marker up to the first scan. A size over `limit` pixels is reported
// as soon as it is read, before the rest is looked at.
Header Inspect(const unsigned char* data, std::size_t size, std::int64_t limit);

// For a PNG that Inspect found Fine with rgb16WithTransparency: each pixel's
// alpha 0 where its 16-bit colour is tRNS's, 255 elsewhere, from the image
// data inflated here. False when the data does not inflate to the image.
bool ApplyRgb16Key(const unsigned char* png, std::size_t size, Color* pixels, int width,
                   int height);

// SDL2_image 2.6's GIF decoder crashes on some LZW data and reads on into
// later frames after one it cannot decode. So the first frame's codes are
// decoded here (refusing any that break the rules, or too few), and what
// reaches SDL2_image is a GIF of that frame alone: the original header,
// colour tables and extensions, and the same pixels coded again as plain
// colour codes. On success `gif` (std::malloc'd) holds it; otherwise the
// header says why.
Header RewriteGif(const unsigned char* data, const Header& header, unsigned char*& gif,
                  std::size_t& size);

}  // namespace image_format
