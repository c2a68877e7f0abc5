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
    const char* type = nullptr;  // the format, by SDL2_image's names ("PNG", "JPG", ...)
    std::int64_t width = 0, height = 0;
    char detail[96] = {};  // why, for every verdict but Fine
};

// Reads the format's header; for PNG also every chunk up to IEND, for JPEG
// every marker up to the first scan, for GIF every block up to the end of
// the first frame. A size over `limit` pixels is reported
// as soon as it is read, before the rest is looked at.
Header Inspect(const unsigned char* data, std::size_t size, std::int64_t limit);

}  // namespace image_format
