// libFuzzer target for Image::LoadFromMemory: any bytes. A load either fails
// with one line and the image as it was, or gives an image within the load
// limit whose every pixel can be read. Each input is loaded as it is and
// again with its PNG chunk CRCs mended, so that mutations reach the decoders
// instead of stopping at the checksum.
#include "display/image.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void MendCrcs(std::string& png)
{
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const std::size_t length =
            std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
        if (length > png.size() - at - 12) break;
        const uLong crc = crc32(0, p + 4, uInt(length + 4));
        for (int i = 0; i < 4; ++i)
            png[at + 8 + length + std::size_t(i)] = char(crc >> (24 - 8 * i));
        at += length + 12;
    }
}

void LoadOnce(const std::string& bytes)
{
    Image image(2, 1);
    image.Pixels()[0] = Color(0x01020304u);
    image.SetLoadLimit(std::int64_t(1) << 18);  // keeps each run fast
    if (!image.LoadFromMemory(bytes.data(), bytes.size())) {
        if (image.Error()[0] == '\0' || std::strchr(image.Error(), '\n') != nullptr) std::abort();
        if (image.Width() != 2 || image.Height() != 1 || image.Pixels()[0].argb != 0x01020304u)
            std::abort();
        return;
    }
    if (image.Empty() || std::int64_t(image.Width()) * image.Height() > image.LoadLimit())
        std::abort();
    volatile std::uint32_t sum = 0;  // every pixel read, under ASan's eye
    for (int i = 0; i < image.Width() * image.Height(); ++i) sum = sum + image.Pixels()[i].argb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadOnce(bytes);
    const std::string before = bytes;
    MendCrcs(bytes);
    if (bytes != before) LoadOnce(bytes);
    return 0;
}
