// Image::Load and LoadFromMemory of the formats beside PNG and GIF's own
// cases, with the real media wrapper: a JPEG as libjpeg decodes it, BMP,
// TGA, QOI and a two-frame GIF from encoders of the tests' own, and every
// format's header held to the load limit before it is decoded.
#include "display/image.h"
#include "tests/support/image_encoders.h"
#include "tests/support/image_file_checks.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_encoders;
using namespace image_file_checks;

// ---- JPEG ------------------------------------------------------------------

std::vector<std::uint32_t> DecodeJpeg(const std::string& bytes, int& width, int& height)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    std::vector<std::uint32_t> argb;
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
        for (int x = 0; x < width; ++x)
            argb.push_back(0xFF000000u | std::uint32_t(row[3 * std::size_t(x)]) << 16 |
                           std::uint32_t(row[3 * std::size_t(x) + 1]) << 8 |
                           row[3 * std::size_t(x) + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return argb;
}

TEST_F(ImageFile, JpegLoadsAsLibjpegDecodesIt)
{
    const std::string bytes = SampleJpeg();
    int width = 0, height = 0;
    const std::vector<std::uint32_t> expected = DecodeJpeg(bytes, width, height);
    ExpectLoads(bytes, width, height, expected);
}

// ---- The other formats, from encoders of the tests' own ----------------------

void Be32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

// 3 x 2 pixels, every channel different, alpha where the format has it.
const std::uint32_t kSix[6] = {0xFF102030u, 0x80405060u, 0x00708090u,
                               0xFFA0B0C0u, 0x40D0E0F0u, 0xC0010203u};

std::string Bmp24(int width, std::int32_t height)
{
    const int pad = (4 - width * 3 % 4) % 4;
    std::string out = "BM";
    Le32(out, std::uint32_t(54 + (width * 3 + pad) * 2));
    Le32(out, 0);
    Le32(out, 54);
    Le32(out, 40);
    Le32(out, std::uint32_t(width));
    Le32(out, std::uint32_t(height));
    Le16(out, 1);
    Le16(out, 24);
    for (int i = 0; i < 6; ++i) Le32(out, 0);
    for (int y = 1; y >= 0 && width == 3; --y) {  // bottom row first
        for (int x = 0; x < 3; ++x)
            for (int shift = 0; shift <= 16; shift += 8) out += char(kSix[y * 3 + x] >> shift);
        out.append(std::size_t(pad), '\0');
    }
    return out;
}

std::string Tga32(unsigned width, unsigned height)
{
    std::string out(2, '\0');
    out += char(2);  // true colour, no compression
    out.append(9, '\0');
    Le16(out, width);
    Le16(out, height);
    out += char(32);
    out += char(0x28);  // top row first, 8 alpha bits
    for (int i = 0; i < 6 && width == 3; ++i) Le32(out, kSix[i]);
    return out;
}

std::string Qoi(std::uint32_t width, std::uint32_t height)
{
    std::string out = "qoif";
    Be32(out, width);
    Be32(out, height);
    out += char(4);
    out += char(0);
    for (int i = 0; i < 6 && width == 3; ++i) {
        out += char(0xFF);  // one RGBA pixel
        for (int shift = 16; shift >= 0; shift -= 8) out += char(kSix[i] >> shift);
        out += char(kSix[i] >> 24);
    }
    out.append(7, '\0');
    out += char(1);
    return out;
}

// Two frames of 2 x 2 over a 4-colour table; codes stay 3 bits wide because
// a clear code comes before the table would grow to 8 entries.
std::string Gif(unsigned width, unsigned height)
{
    std::string out = "GIF89a";
    Le16(out, width);
    Le16(out, height);
    out += char(0x81);  // a global table of 4 colours
    out += '\0';
    out += '\0';
    const unsigned char table[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    out.append(reinterpret_cast<const char*>(table), sizeof table);
    for (int frame = 0; frame < 2; ++frame) {
        out += char(0x2C);
        Le16(out, 0);
        Le16(out, 0);
        Le16(out, 2);
        Le16(out, 2);
        out += '\0';
        out += char(2);  // minimum code size
        const unsigned codes[] = {4u, unsigned(frame), 1, 4, 2, unsigned(3 - frame), 5};
        CodeBits packed;
        for (unsigned code : codes) packed.Put(code, 3);
        const std::string data = packed.Bytes();
        out += char(data.size());
        out += data;
        out += '\0';
    }
    out += char(0x3B);
    return out;
}

std::vector<std::uint32_t> Opaque(const std::uint32_t* words, int n)
{
    std::vector<std::uint32_t> out(words, words + n);
    for (std::uint32_t& word : out) word |= 0xFF000000u;
    return out;
}

TEST_F(ImageFile, OtherFormatsLoadExactly)
{
    SCOPED_TRACE("BMP");
    ExpectLoads(Bmp24(3, 2), 3, 2, Opaque(kSix, 6));
    SCOPED_TRACE("TGA");
    ExpectLoads(Tga32(3, 2), 3, 2, std::vector<std::uint32_t>(kSix, kSix + 6));
    SCOPED_TRACE("QOI");
    ExpectLoads(Qoi(3, 2), 3, 2, std::vector<std::uint32_t>(kSix, kSix + 6));
    SCOPED_TRACE("GIF, its first frame");
    ExpectLoads(Gif(2, 2), 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
}

TEST_F(ImageFile, EveryFormatsHeaderIsHeldToTheLimit)
{
    std::string jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03", 12);
    jpeg.append(9, '\x01');
    std::string webp = "RIFF";
    Le32(webp, 22);
    webp += "WEBPVP8X";
    Le32(webp, 10);
    webp.append(4, '\0');
    webp += std::string("\xFF\x3F\x00\xFF\x3F\x00", 6);  // 16384 x 16384
    const std::pair<const char*, std::string> cases[] = {
        {"BMP", Bmp24(60000, -60000)},
        {"TGA", Tga32(65535, 65535)},
        {"QOI", Qoi(100000, 100000)},
        {"GIF", Gif(60000, 60000)},
        {"JPEG", jpeg},
        {"WebP", webp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Image image;
        Mark(image);
        EXPECT_FALSE(image.LoadFromMemory(c.second.data(), c.second.size()));
        EXPECT_NE(std::string(image.Error()).find("too large ("), std::string::npos)
            << image.Error();
        ExpectUnchanged(image, image.Pixels());
    }
}

}  // namespace
