// Image::Load, LoadFromMemory and SavePng with the real media wrapper: round
// trips for every alpha, PNGs of every colour type from an encoder of the
// tests' own, a JPEG from libjpeg, a table of broken files that must each be
// refused with their reason and leave the image alone, and PngSuite against
// libpng's reading of the same files.
#include "display/image.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_samples.h"
#include "tests/support/temp_folder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using png_samples::Chunk;
using png_samples::Sample;

// The stream flushes and closes when the function returns, so a caller can load the path at once.
// Binary mode keeps newline bytes as they are, and a file already at the path is replaced, so the
// loops can reuse one name.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Row by row from the top left, so pixel (x, y) is word y * width + x. The expected vectors in
// these tests use the same order.
std::vector<std::uint32_t> Words(const Image& image)
{
    std::vector<std::uint32_t> words;
    words.reserve(std::size_t(image.Width()) * std::size_t(image.Height()));
    for (int i = 0; i < image.Width() * image.Height(); ++i)
        words.push_back(image.Pixels()[i].argb);
    return words;
}

// Each test gets a new folder under /tmp, made in SetUp and removed in TearDown, so tests that use
// the same file names do not meet each other's files.
class ImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/bc-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { temp_folder::Remove(folder); }  // as rm -rf, on Windows too

    // Loads `bytes` from a file and from memory; both must give `expected`.
    void ExpectLoads(const std::string& bytes, int width, int height,
                     const std::vector<std::uint32_t>& expected)
    {
        // The name has no extension, so nothing in it hints at the format: the loader has only the
        // bytes to go by.
        const std::string path = folder + "/picture";
        WriteFile(path, bytes);
        Image fromFile, fromMemory;
        // A failed ASSERT leaves this helper only, not the test that called it. A loop over cases
        // therefore goes on to the next one, and the SCOPED_TRACE there tells which case failed.
        ASSERT_TRUE(fromFile.Load(path.c_str())) << fromFile.Error();
        // A load that succeeds must leave the error text empty, not merely return true.
        EXPECT_STREQ(fromFile.Error(), "");
        ASSERT_TRUE(fromMemory.LoadFromMemory(bytes.data(), bytes.size())) << fromMemory.Error();
        for (const Image* image : {&fromFile, &fromMemory}) {
            // Both sides are checked before the pixels because the loop below indexes `expected`
            // by the loaded picture's size. The caller must pass width * height words.
            ASSERT_EQ(image->Width(), width);
            ASSERT_EQ(image->Height(), height);
            const std::vector<std::uint32_t> got = Words(*image);
            // Stops at the first wrong pixel and gives it as column, row: in a picture 13 wide,
            // index 30 is reported as 4, 2.
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i])
                    << std::hex << "pixel " << std::dec << i % std::size_t(width) << ", "
                    << i / std::size_t(width);
        }
    }

    // Without a trailing slash; the tests append "/name" themselves.
    std::string folder;
};

// A 3 x 2 picture that a failed load must leave exactly as it is.
void Mark(Image& image)
{
    // The assignment replaces the whole image, and the load limit travels with an assigned image,
    // so a test that wants its own limit has to set it after Mark. The pixel pointer must be taken
    // after it too.
    image = Image(3, 2);
    // Six different words, 0x12345600 to 0x12345605, so that a cleared, moved or partly
    // overwritten pixel shows.
    for (int i = 0; i < 6; ++i) image.Pixels()[i] = Color(0x12345600u + std::uint32_t(i));
}

// `pixels` is the buffer's address from before the failed call. Comparing addresses as well as
// contents catches a load that replaced the buffer with an equal copy.
void ExpectUnchanged(const Image& image, const Color* pixels)
{
    EXPECT_EQ(image.Pixels(), pixels);
    // These two are ASSERTs because the loop below reads six pixels whatever the size is.
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.Pixels()[i].argb, 0x12345600u + std::uint32_t(i));
}

// ---- Round trips ------------------------------------------------------------

TEST_F(ImageFile, SavedImageLoadsBackBitForBitWithEveryAlpha)
{
    // 256 x 3 and 1 x 300 have enough pixels for all 256 alpha values; the others cover a single
    // pixel and an odd width. Pixel counts above 256 simply wrap in the 8-bit casts.
    for (const auto& size : {std::pair<int, int>{256, 3}, {1, 1}, {1, 300}, {37, 11}}) {
        Image image(size.first, size.second);
        // The factors of i (7, -1, 31 and 1) are all odd, so in 256 successive pixels each channel
        // takes all 256 values. Colours under alpha 0 are not zero in general and must come back
        // too, which a save through premultiplied pixels would lose.
        for (int i = 0; i < size.first * size.second; ++i)
            image.Pixels()[i] = Color(std::uint8_t(i * 7 + 3), std::uint8_t(255 - i),
                                      std::uint8_t(i * 31), std::uint8_t(i));
        const std::string path = folder + "/round.png";
        ASSERT_TRUE(image.SavePng(path.c_str())) << image.Error();
        EXPECT_STREQ(image.Error(), "");
        ExpectLoads(FileBytes(path), size.first, size.second, Words(image));
    }
}

TEST_F(ImageFile, SaveRefusesWithReasonAndWritesNothing)
{
    Image image(4, 4), empty;
    // None of the folders in between exist, so the file cannot be created. The message has to
    // contain the path.
    const std::string missing = folder + "/no/such/folder/a.png";
    EXPECT_FALSE(image.SavePng(missing.c_str()));
    EXPECT_NE(std::string(image.Error()).find(missing), std::string::npos) << image.Error();
    const std::string path = folder + "/empty.png";
    EXPECT_FALSE(empty.SavePng(path.c_str()));
    EXPECT_NE(std::string(empty.Error()).find("empty"), std::string::npos) << empty.Error();
    // The refusal of an empty image must come before the file is created, or a file of no use
    // would stay behind.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // An empty name and a null one must both come back as an ordinary failure; the text is not
    // checked here.
    EXPECT_FALSE(image.SavePng(""));
    EXPECT_FALSE(image.SavePng(nullptr));
}

// ---- Every colour type from an encoder of the tests' own ---------------------

// 8-bit ARGB of each pixel as the PNG rules define it, from the samples.
std::vector<std::uint32_t> Expected(const Sample& sample)
{
    const int channels = png_samples::Channels(sample.colourType);
    // The largest sample of the depth: 1 for 1 bit, 15 for 4 bits, 65535 for 16.
    const unsigned maximum = (1u << sample.depth) - 1;
    // For 1, 2, 4 and 8 bits the maximum (1, 3, 15, 255) divides 255, so the scaling is exact: a
    // 4-bit 7 becomes 7 * 255 / 15 = 119. A 16-bit 0x12FF becomes 0x12, cut and not rounded.
    auto eight = [&](unsigned v) {
        return sample.depth == 16 ? v >> 8 : v * 255 / maximum;  // high byte for 16 bits
    };
    // Each value is two bytes, high one first, even for shallow depths: 0x01 0xF0 gives 0x01F0.
    // The casts to uint8_t matter where char is signed, since a byte of 0xF0 would otherwise
    // extend its sign over the upper bits.
    auto key = [&](int i) {  // tRNS's 16-bit values
        return unsigned(std::uint8_t(sample.transparency[2 * std::size_t(i)])) << 8 |
               std::uint8_t(sample.transparency[2 * std::size_t(i) + 1]);
    };
    std::vector<std::uint32_t> out;
    for (int i = 0; i < sample.width * sample.height; ++i) {
        // Samples of a pixel lie side by side, so with 3 channels pixel 5 starts at sample 15.
        const std::uint16_t* s = &sample.samples[std::size_t(i) * std::size_t(channels)];
        unsigned r = 0, g = 0, b = 0, a = 255;
        switch (sample.colourType) {
        case 0:
            r = g = b = eight(s[0]);
            // The key is compared with the raw sample, before `eight` shortens it. Two 16-bit
            // greys that share their high byte look the same afterwards, yet only the one equal to
            // the key is transparent. The colour stays under alpha 0.
            if (!sample.transparency.empty() && s[0] == key(0)) a = 0;
            break;
        case 2:
            r = eight(s[0]), g = eight(s[1]), b = eight(s[2]);
            // All three channels must match; a pixel that shares only one or two of them with the
            // key stays opaque.
            if (!sample.transparency.empty() && s[0] == key(0) && s[1] == key(1) && s[2] == key(2))
                a = 0;
            break;
        case 3:
            // A palette pixel's sample is an index, so it is not scaled by depth. It must lie
            // inside the palette, which Make ensures by filling all 2^depth entries.
            r = std::uint8_t(sample.palette[3 * std::size_t(s[0])]);
            g = std::uint8_t(sample.palette[3 * std::size_t(s[0]) + 1]);
            b = std::uint8_t(sample.palette[3 * std::size_t(s[0]) + 2]);
            // A tRNS chunk may be shorter than the palette; entries past its end keep the alpha of
            // 255 set above.
            if (s[0] < sample.transparency.size()) a = std::uint8_t(sample.transparency[s[0]]);
            break;
        case 4:
            r = g = b = eight(s[0]);
            a = eight(s[1]);
            break;
        // Colour type 6, RGBA: the fourth sample is the alpha.
        default:
            r = eight(s[0]), g = eight(s[1]), b = eight(s[2]);
            a = eight(s[3]);
            break;
        }
        out.push_back(a << 24 | r << 16 | g << 8 | b);
    }
    return out;
}

// One row of the table below. Make turns it into samples, Encode into a file and Expected into the
// pixels the file must give.
struct ColourCase {
    const char* name;
    // PNG's own numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
    int colourType, depth;
    bool interlaced;
    int width, height;
    // Asks for a tRNS chunk. PNG allows one for types 0, 2 and 3 only, so the rows with an alpha
    // channel leave it false.
    bool transparency;
};

// Builds the samples by formula, without random numbers, so a failing case fails the same way in
// each run.
Sample Make(const ColourCase& c)
{
    Sample sample;
    sample.width = c.width;
    sample.height = c.height;
    sample.colourType = c.colourType;
    sample.depth = c.depth;
    sample.interlaced = c.interlaced;
    const int channels = png_samples::Channels(c.colourType);
    const unsigned maximum = (1u << c.depth) - 1;
    // A full palette for the depth, 2 to 256 colours, so that any sample of that depth is a valid
    // index. Other colour types get none.
    const unsigned entries = c.colourType == 3 ? maximum + 1 : 0;
    // The casts keep the low 8 bits, so the values wrap in a large palette. Entry 1 is 60, 226, 1.
    for (unsigned i = 0; i < entries; ++i) {
        sample.palette += char(i * 53 + 7);
        sample.palette += char(255 - i * 29);
        sample.palette += char(i * i);
    }
    // Samples over the whole range, low bytes of 16-bit ones included.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < channels; ++ch) {
                // Unsigned arithmetic, so the products wrap without undefined behaviour. The
                // remainder on the next line then brings the value into the depth's range: the
                // first 8-bit RGB pixel gets 0, 7, 15 (977 >> 7 is 7, 1954 >> 7 is 15).
                const unsigned v = unsigned(x * 2654435761u + y * 40503u + ch * 977u) >> 7;
                sample.samples.push_back(std::uint16_t(v % (maximum + 1)));
            }
    // Has to come after the samples, because the key is copied from the first pixel and the second
    // pixel is then changed to suit it.
    if (c.transparency) {
        auto put16 = [&](unsigned v) {
            sample.transparency += char(v >> 8);
            sample.transparency += char(v & 0xFF);
        };
        if (c.colourType == 3) {
            // At most 12 alphas, 0, 23 and so on up to 253. Palettes of 16 or 256 colours thus
            // also have entries that tRNS does not mention, which must load opaque.
            for (unsigned i = 0; i < entries && i < 12; ++i) sample.transparency += char(i * 23);
        } else {
            // The key is the first pixel's value; the second pixel gets a value
            // that differs only below the top 8 bits, which must stay opaque.
            for (int ch = 0; ch < channels; ++ch) put16(sample.samples[std::size_t(ch)]);
            // Writes into the second pixel, so a 16-bit case with transparency needs at least two
            // pixels. With a grey key of 0 the second pixel becomes 1: both show as black, the
            // first with alpha 0 and the second with 255.
            if (c.depth == 16)
                for (int ch = 0; ch < channels; ++ch)
                    sample.samples[std::size_t(channels) + std::size_t(ch)] =
                        std::uint16_t(sample.samples[std::size_t(ch)] ^ 0x0001);
        }
    }
    return sample;
}

TEST_F(ImageFile, EveryColourTypeDepthAndInterlaceLoadsExactly)
{
    // A width of 13 makes rows of 1, 2 and 4 bits end inside a byte (13 bits take 2 bytes, 3 bits
    // unused). The small interlaced ones leave passes without pixels: at 3 wide the second pass,
    // which starts at column 4, is empty, and at 1 x 1 only the first pass has any.
    const ColourCase cases[] = {
        {"grey 1", 0, 1, false, 13, 7, false},
        {"grey 2", 0, 2, false, 13, 7, false},
        {"grey 4", 0, 4, false, 13, 7, false},
        {"grey 8", 0, 8, false, 13, 7, false},
        {"grey 16", 0, 16, false, 13, 7, false},
        {"grey 4 + tRNS", 0, 4, false, 13, 7, true},
        {"grey 8 + tRNS", 0, 8, false, 13, 7, true},
        {"grey 16 + tRNS", 0, 16, false, 13, 7, true},
        {"grey + alpha 8", 4, 8, false, 13, 7, false},
        {"grey + alpha 16", 4, 16, false, 13, 7, false},
        {"RGB 8", 2, 8, false, 13, 7, false},
        {"RGB 16", 2, 16, false, 13, 7, false},
        {"RGB 8 + tRNS", 2, 8, false, 13, 7, true},
        {"RGB 16 + tRNS", 2, 16, false, 13, 7, true},
        {"RGBA 8", 6, 8, false, 13, 7, false},
        {"RGBA 16", 6, 16, false, 13, 7, false},
        {"palette 1 + tRNS", 3, 1, false, 13, 7, true},
        {"palette 2", 3, 2, false, 13, 7, false},
        {"palette 4 + tRNS", 3, 4, false, 13, 7, true},
        {"palette 8 + tRNS", 3, 8, false, 40, 9, true},
        {"interlaced grey 16 + tRNS", 0, 16, true, 9, 9, true},
        {"interlaced palette 4 + tRNS", 3, 4, true, 13, 7, true},
        {"interlaced RGBA 8", 6, 8, true, 3, 5, false},
        {"interlaced RGB 16, 1 x 1", 2, 16, true, 1, 1, false},
        {"interlaced grey + alpha 8", 4, 8, true, 17, 10, false},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Sample sample = Make(c);
        const std::string bytes = png_samples::Encode(sample);
        const std::vector<std::uint32_t> expected = Expected(sample);
        // The test's own decoder agrees with libpng first.
        std::vector<std::uint32_t> libpng;
        int w = 0, h = 0;
        std::string why;
        ASSERT_TRUE(png_samples::Decode(bytes, libpng, w, h, why)) << why;
        // If this fails, the fault lies in Make, Encode or Expected; only after it passes is the
        // toolkit's loader judged by the same pixels.
        ASSERT_EQ(libpng, expected);
        ExpectLoads(bytes, c.width, c.height, expected);
    }
}

// ---- JPEG ------------------------------------------------------------------

std::string EncodeJpeg(const std::vector<unsigned char>& rgb, int width, int height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. It is held by pointer, so `errors` must live as long as `info`. The standard
    // handler ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and replaces it as it grows. `out` and `size` hold the final
    // result only after jpeg_finish_compress, and the buffer is then the caller's to free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space, so it comes after that field. It also sets a default quality, so
    // jpeg_set_quality has to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        // JSAMPROW is not const, though the compressor only reads the row. Row y starts at byte y
        // * width * 3: row 2 of a picture 48 wide at 288.
        JSAMPROW row = const_cast<unsigned char*>(&rgb[std::size_t(y) * std::size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied before the free below; destroying the compressor does not release this buffer.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// libjpeg's own reading of the file, used as the reference. `bytes` must be a whole valid JPEG,
// since the standard error handler would end the test process on a fatal error.
std::vector<std::uint32_t> DecodeJpeg(const std::string& bytes, int& width, int& height)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The decoder reads straight from `bytes` without a copy of its own, so the string must stay
    // alive and unchanged until the end.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header chooses a default output colour space, so this is set after it, and before
    // jpeg_start_decompress, which fixes the output format. It guarantees the 3 bytes per pixel
    // that the row buffer below is sized for.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is settled by jpeg_start_decompress, so it is read only now.
    width = int(info.output_width);
    height = int(info.output_height);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    std::vector<std::uint32_t> argb;
    // jpeg_read_scanlines advances output_scanline, which is what ends this loop. JPEG has no
    // alpha, so the pixels are made opaque.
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

std::string SampleJpeg()
{
    // Gradients that stay within a byte: red reaches 47 * 5 = 235, green 31 * 8 = 248, and blue
    // falls no lower than 255 - 141 - 62 = 52. Nothing wraps, so the picture has no hard edges.
    const int width = 48, height = 32;
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<unsigned char>(x * 5));
            rgb.push_back(static_cast<unsigned char>(y * 8));
            rgb.push_back(static_cast<unsigned char>(255 - x * 3 - y * 2));
        }
    return EncodeJpeg(rgb, width, height);
}

TEST_F(ImageFile, JpegLoadsAsLibjpegDecodesIt)
{
    const std::string bytes = SampleJpeg();
    int width = 0, height = 0;
    // JPEG is lossy, so the pixels given to the encoder are no reference. The loader must match
    // what libjpeg makes of the same bytes, to the last bit.
    const std::vector<std::uint32_t> expected = DecodeJpeg(bytes, width, height);
    ExpectLoads(bytes, width, height, expected);
}

// ---- The other formats, from encoders of the tests' own ----------------------

// Codes packed as a GIF's LZW data packs them: each `width` bits, the
// first in the lowest bits of the first byte.
struct CodeBits {
    // Whole bytes only. Up to 7 further bits wait in `bits`, and `count` says how many.
    std::string data;
    unsigned bits = 0;
    int count = 0;

    void Put(unsigned code, int width)
    {
        // The new code goes above the waiting bits. `code` must fit in `width` bits or it would
        // spoil the next one; 7 waiting bits and a 12-bit code fit easily in 32. Codes 4, 0, 1 of
        // 3 bits give 4 | 0 << 3 | 1 << 6 = 0x44 as the first byte, and one 0 bit waits.
        bits |= code << count;
        count += width;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    // The bytes, the last one's unused high bits clear.
    std::string Bytes() const { return count > 0 ? data + char(bits) : data; }
};

// Low byte first; bits above the 16th are dropped. 0x1234 is written as 34 12.
void Le16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Le32(std::string& out, std::uint32_t v)
{
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}
// High byte first, as QOI's header wants its sides.
void Be32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

// 3 x 2 pixels, every channel different, alpha where the format has it.
const std::uint32_t kSix[6] = {0xFF102030u, 0x80405060u, 0x00708090u,
                               0xFFA0B0C0u, 0x40D0E0F0u, 0xC0010203u};

std::string Bmp24(int width, std::int32_t height)
{
    // BMP rows are padded to a multiple of 4 bytes. At width 3 a row has 9 bytes and 3 of padding;
    // the outer % 4 turns the 4 that a full row would give into 0.
    const int pad = (4 - width * 3 % 4) % 4;
    std::string out = "BM";
    // 54 bytes of headers and two rows: 54 + 12 * 2 = 78 for the 3 x 2 picture.
    Le32(out, std::uint32_t(54 + (width * 3 + pad) * 2));
    Le32(out, 0);
    Le32(out, 54);
    Le32(out, 40);
    Le32(out, std::uint32_t(width));
    // A negative height marks a BMP stored top row first; the cast keeps its two's complement
    // bits.
    Le32(out, std::uint32_t(height));
    Le16(out, 1);
    Le16(out, 24);
    // The six fields that end the 40-byte info header, from the compression (0, none) to the
    // colour counts.
    for (int i = 0; i < 6; ++i) Le32(out, 0);
    // Pixels follow only at width 3. With any other width the result is a header alone, which is
    // what the test of the load limit needs.
    for (int y = 1; y >= 0 && width == 3; --y) {  // bottom row first
        // Blue, green, red: 0xFF102030 is written as 30 20 10. The alpha has no place in 24 bits,
        // so the test compares with Opaque(kSix).
        for (int x = 0; x < 3; ++x)
            for (int shift = 0; shift <= 16; shift += 8) out += char(kSix[y * 3 + x] >> shift);
        out.append(std::size_t(pad), '\0');
    }
    return out;
}

std::string Tga32(unsigned width, unsigned height)
{
    // No identification text and no colour map. With the fields below the header comes to 18
    // bytes: 2 + 1 + 9 + 2 + 2 + 1 + 1.
    std::string out(2, '\0');
    out += char(2);  // true colour, no compression
    out.append(9, '\0');
    Le16(out, width);
    Le16(out, height);
    out += char(32);
    out += char(0x28);  // top row first, 8 alpha bits
    // Little-endian ARGB words are the B, G, R, A byte order that TGA stores. As in Bmp24, other
    // widths give the header only.
    for (int i = 0; i < 6 && width == 3; ++i) Le32(out, kSix[i]);
    return out;
}

std::string Qoi(std::uint32_t width, std::uint32_t height)
{
    std::string out = "qoif";
    Be32(out, width);
    Be32(out, height);
    // Four channels; the 0 after it is the colour space byte and ends the 14-byte header.
    out += char(4);
    out += char(0);
    for (int i = 0; i < 6 && width == 3; ++i) {
        // Each pixel is written out in full, so the encoder needs none of QOI's running state,
        // such as its table of seen colours. The alpha comes last, after red, green and blue.
        out += char(0xFF);  // one RGBA pixel
        for (int shift = 16; shift >= 0; shift -= 8) out += char(kSix[i] >> shift);
        out += char(kSix[i] >> 24);
    }
    // QOI's end marker: seven bytes of 0 and one of 1.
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
    // The top bit says that a global table follows, and the low three bits give its size as 2^(1 +
    // 1) = 4 colours.
    out += char(0x81);  // a global table of 4 colours
    out += '\0';
    out += '\0';
    const unsigned char table[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    out.append(reinterpret_cast<const char*>(table), sizeof table);
    for (int frame = 0; frame < 2; ++frame) {
        out += char(0x2C);
        // The frame is 2 x 2 at the corner whatever `width` and `height` are; those size the
        // logical screen only. Gif(60000, 60000) is therefore a tiny file with a huge claim.
        Le16(out, 0);
        Le16(out, 0);
        Le16(out, 2);
        Le16(out, 2);
        out += '\0';
        out += char(2);  // minimum code size
        // 4 is the clear code and 5 the end code. Frame 0 stores 0, 1, 2, 3 (red, green, blue,
        // white) and frame 1 stores 1, 1, 2, 2, so a loader that shows the second frame gives
        // different pixels.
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

// A GIF of one frame coded with real LZW compression (the table grows to
// 12 bits and is cleared when full), interlaced or not, over a 16-colour
// table: the rows are stored in pass order when interlaced.
std::string LzwGif(int width, int height, bool interlaced, std::vector<std::uint32_t>& expected)
{
    std::vector<unsigned char> index;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            index.push_back(static_cast<unsigned char>(
                x < width / 3 ? 5 : ((x * 7 + y * 13) ^ (x * y)) % 16));  // runs, then noise
    // Entry 5, the colour of the runs, is 80, 210, 25 and so appears in `expected` as 0xFF50D219.
    std::string table;
    expected.clear();
    for (int i = 0; i < 16; ++i) {
        table += char(i * 16);
        table += char(255 - i * 9);
        table += char(i * i);
    }
    // `expected` is in display order, top row first, even when the file is interlaced; only
    // `order` below knows the stored order.
    for (unsigned char i : index)
        expected.push_back(0xFF000000u |
                           std::uint32_t(std::uint8_t(table[3 * std::size_t(i)])) << 16 |
                           std::uint32_t(std::uint8_t(table[3 * std::size_t(i) + 1])) << 8 |
                           std::uint8_t(table[3 * std::size_t(i) + 2]));
    std::vector<int> order;  // rows in the order they are stored
    if (interlaced) {
        // GIF's four passes, given as first row and step. At a height of 101 the first pass holds
        // rows 0, 8, ... 96.
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = starts[p]; y < height; y += steps[p]) order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }

    // With 4-bit indices the codes 0 to 15 stand for the colours, 16 clears the table and 17 ends
    // the data. The first free code is thus 18, clear + 2.
    const int minimum = 4, clear = 1 << minimum;
    // From the code of a string and the index that follows it to the code of the longer string.
    std::map<std::pair<int, int>, int> dictionary;
    CodeBits packed;
    int width_ = minimum + 1, next = clear + 2;
    auto emit = [&](int code) { packed.Put(unsigned(code), width_); };
    emit(clear);
    // The code of the string matched so far, or -1 before the first pixel. Strings run on from row
    // to row in stored order.
    int current = -1;
    for (int y : order)
        for (int x = 0; x < width; ++x) {
            const int k = index[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (current < 0) {
                current = k;
                continue;
            }
            // While the longer string is known nothing is written; the match just grows. Once it
            // is unknown, the code for the known part goes out and the longer string gets a code
            // of its own.
            const auto found = dictionary.find({current, k});
            if (found != dictionary.end()) {
                current = found->second;
                continue;
            }
            emit(current);
            if (next < 4096) {
                dictionary[{current, k}] = next++;
                // Codes up to 31 fit in 5 bits. When 32 has been assigned, `next` is 33 and the
                // width becomes 6, since the next code written may already be 32. One step earlier
                // or later the decoder would split the bits differently. 12 bits is GIF's maximum.
                if (next > (1 << width_) && width_ < 12) ++width_;
            } else {
                // The clear code must go out in the old width, before `width_` is set back,
                // because the decoder changes its width only after reading it.
                emit(clear);
                dictionary.clear();
                next = clear + 2;
                width_ = minimum + 1;
            }
            // The index that did not fit the last string begins the next one.
            current = k;
        }
    // The last string is still unwritten when the pixels run out. The end code, 17, follows it.
    emit(current);
    emit(clear + 1);
    const std::string data = packed.Bytes();

    std::string out = "GIF89a";
    Le16(out, unsigned(width));
    Le16(out, unsigned(height));
    out += char(0x83);  // a global table of 16 colours
    out += '\0';
    out += '\0';
    out += table;
    out += char(0x2C);
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, unsigned(width));
    Le16(out, unsigned(height));
    out += char(interlaced ? 0x40 : 0);
    out += char(minimum);
    // GIF data comes in blocks of at most 255 bytes, each after a byte with its length. The block
    // of length 0 below ends the data.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    out += char(0x3B);
    return out;
}

TEST_F(ImageFile, LzwCompressedGifLoadsExactly)
{
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        std::vector<std::uint32_t> expected;
        const std::string gif = LzwGif(203, 101, interlaced, expected);
        // The test's encoder checked by SDL2_image's decoder first; the
        // toolkit reads GIFs with giflib.
        SDL_RWops* source = SDL_RWFromConstMem(gif.data(), int(gif.size()));
        SDL_Surface* direct = IMG_LoadGIF_RW(source);
        SDL_RWclose(source);
        ASSERT_NE(direct, nullptr) << SDL_GetError();
        // The decoder may return a palette surface; after this conversion the pixels are 32-bit
        // ARGB words, laid out as in `expected`.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(direct, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(direct);
        ASSERT_NE(argb, nullptr);
        // Compared row by row because a surface's pitch may be larger than its 203 * 4 bytes of
        // pixels.
        for (int y = 0; y < 101; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const unsigned char*>(argb->pixels) +
                                      std::size_t(y) * std::size_t(argb->pitch),
                                  &expected[std::size_t(y) * 203], std::size_t(203) * 4),
                      0)
                << "row " << y;
        SDL_FreeSurface(argb);
        ExpectLoads(gif, 203, 101, expected);
        // Cut inside the frame's data: too few pixels.
        Image image;
        EXPECT_FALSE(image.LoadFromMemory(gif.data(), gif.size() / 2));
        EXPECT_NE(std::string(image.Error()).find("truncated"), std::string::npos) << image.Error();
    }
}

// One frame of a GIF for GifOf: its place, its indices in the order they
// are stored (pass order when interlaced), a local colour table or none,
// and a Graphic Control Extension's transparent index or -1 for none.
struct GifFrame {
    // The place is relative to the logical screen, and the frame may reach past its edges; several
    // cases below depend on that.
    int left, top, width, height;
    bool interlaced;
    // Normally width * height of them, each from 0 to 7 because LiteralCodes uses 3-bit indices.
    // One broken file gives too few on purpose.
    std::vector<unsigned char> indices;
    std::string localTable;  // 3 bytes a colour, a power of 2 of them
    int transparent;
};

// A table's size field: 2^(field + 1) colours.
unsigned TableField(const std::string& table)
{
    // Looks for the smallest field whose table holds all the bytes. 12 bytes are 4 colours: 3 << 1
    // = 6 is too small, 3 << 2 = 12 fits, so the field is 1. 6 bytes give 0.
    unsigned field = 0;
    while ((3u << (field + 1)) < table.size()) ++field;
    return field;
}

// Indices of up to 3 bits as literal 4-bit codes, a clear code before every
// pair so that the code width never grows.
std::string LiteralCodes(const std::vector<unsigned char>& indices)
{
    // With a minimum size of 3, 8 is the clear code and 9 the end code. Indices 0, 1, 2, 3 become
    // the codes 8 0 1 8 2 3 9, packed as the bytes 08 81 32 09.
    CodeBits packed;
    auto emit = [&](unsigned code) { packed.Put(code, 4); };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A pair adds at most one entry to the decoder's table before it is cleared, far from the
        // 16 at which codes would become 5 bits wide.
        if (i % 2 == 0) emit(8);
        emit(indices[i]);
    }
    emit(9);
    const std::string data = packed.Bytes();
    std::string out(1, char(3));  // minimum code size
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    return out + '\0';
}

// Puts the file together: header, global table, frames, then `tail`. The default tail is GIF's
// trailer byte; a test can pass other bytes to end the file with something broken.
std::string GifOf(int width, int height, const std::string& globalTable,
                  const std::vector<GifFrame>& frames, const std::string& tail = "\x3B")
{
    std::string out = "GIF89a";
    Le16(out, unsigned(width));
    Le16(out, unsigned(height));
    // An empty table leaves the top bit clear, so the decoder looks for none. Frames do the same
    // with their local tables.
    out += char(globalTable.empty() ? 0 : 0x80 | TableField(globalTable));
    out += '\0';
    out += '\0';
    out += globalTable;
    for (const GifFrame& frame : frames) {
        // The extension belongs to the frame after it, so it is written first. The explicit length
        // 6 is needed because the literal contains zero bytes.
        if (frame.transparent >= 0)
            out += std::string("\x21\xF9\x04\x01\x00\x00", 6) + char(frame.transparent) + '\0';
        out += char(0x2C);
        Le16(out, unsigned(frame.left));
        Le16(out, unsigned(frame.top));
        Le16(out, unsigned(frame.width));
        Le16(out, unsigned(frame.height));
        out += char((frame.interlaced ? 0x40 : 0) |
                    (frame.localTable.empty() ? 0 : 0x80 | TableField(frame.localTable)));
        out += frame.localTable;
        out += LiteralCodes(frame.indices);
    }
    return out + tail;
}

// Red, green, blue, white; and a local table of four others.
const std::string kGifTable("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
const std::string kGifLocal("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);
// The colours of kGifTable as the ARGB words a loaded image holds.
constexpr std::uint32_t kR = 0xFFFF0000u, kG = 0xFF00FF00u, kB = 0xFF0000FFu, kW = 0xFFFFFFFFu;

TEST_F(ImageFile, GifFirstFrameIsDrawnOnItsLogicalScreen)
{
    // `expected` covers the whole logical screen row by row. A 0 is a pixel left transparent,
    // either outside the frame or of the transparent index. For the 2 x 2 frame at 1, 1 on a 2 x 2
    // screen only its first index lands on the screen, in the last pixel.
    const struct {
        const char* name;
        std::string gif;
        int width, height;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"a frame at an offset, the rest transparent",
         GifOf(4, 3, kGifTable, {{1, 1, 2, 2, false, {0, 1, 2, 3}, "", -1}}),
         4,
         3,
         {0, 0, 0, 0, 0, kR, kG, 0, 0, kB, kW, 0}},
        {"the transparent index of a Graphic Control Extension",
         GifOf(2, 2, kGifTable, {{0, 0, 2, 2, false, {0, 1, 1, 2}, "", 1}}),
         2,
         2,
         {kR, 0, 0, kB}},
        {"a local table over the global one",
         GifOf(2, 2, kGifTable, {{0, 0, 2, 2, false, {3, 2, 1, 0}, kGifLocal, -1}}),
         2,
         2,
         {0xFFA0B0C0u, 0xFF708090u, 0xFF405060u, 0xFF102030u}},
        {"a local table and no global one",
         GifOf(1, 2, "", {{0, 0, 1, 2, false, {1, 2}, kGifLocal, -1}}),
         1,
         2,
         {0xFF405060u, 0xFF708090u}},
        {"interlaced, rows stored 0, 4, 2, 1, 3",
         GifOf(1, 5, kGifTable, {{0, 0, 1, 5, true, {0, 1, 2, 3, 0}, "", -1}}),
         1,
         5,
         {kR, kW, kB, kR, kG}},
        {"interlaced, 2 rows",
         GifOf(1, 2, kGifTable, {{0, 0, 1, 2, true, {2, 3}, "", -1}}),
         1,
         2,
         {kB, kW}},
        {"an index past a table of 2, drawn black",
         GifOf(2, 1, kGifTable.substr(0, 6), {{0, 0, 2, 1, false, {1, 2}, "", -1}}),
         2,
         1,
         {kG, 0xFF000000u}},
        {"a frame over the screen's edge, cut to it",
         GifOf(2, 2, kGifTable, {{1, 1, 2, 2, false, {0, 1, 2, 3}, "", -1}}),
         2,
         2,
         {0, 0, 0, kR}},
        {"a frame over the right edge, cut there, not run on into the next row",
         GifOf(2, 2, kGifTable, {{1, 0, 2, 1, false, {0, 1}, "", -1}}),
         2,
         2,
         {0, kR, 0, 0}},
        {"a frame narrower and shorter than the screen, nothing drawn beside or below",
         GifOf(3, 3, kGifTable, {{0, 0, 2, 2, false, {0, 1, 2, 3}, "", -1}}),
         3,
         3,
         {kR, kG, 0, kB, kW, 0, 0, 0, 0}},
        {"a later frame, even a broken one, not read",
         GifOf(2, 1, kGifTable,
               {{0, 0, 2, 1, false, {3, 0}, "", -1}, {0, 0, 2, 1, false, {1, 1}, "", 0}},
               std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 11)),
         2,
         1,
         {kW, kR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLoads(c.gif, c.width, c.height, c.expected);
    }
}

// A frame that runs a row past the logical screen's bottom is cut there. A
// row written past the pixels would land outside the buffer, where only a
// sanitizer sees it in the same process: here the image is made and freed
// in a child, and a canvas of 2048 bytes is beyond the allocator's caches,
// so that glibc checks the next block's header as it frees and ends the
// child if that row overwrote it.
TEST_F(ImageFile, AGifFrameBelowTheScreenIsNotDrawnPastItsPixels)
{
    constexpr int kWidth = 512;
    // Three rows of data for a screen one row high, so two rows have nowhere to go.
    const std::vector<unsigned char> indices(std::size_t(kWidth) * 3, 1);  // green
    const std::string gif =
        GifOf(kWidth, 1, kGifTable, {{0, 0, kWidth, 3, false, indices, "", -1}});
    const ChildResult child = RunInChild([&] {
        // Several rounds reuse the heap's blocks, so damage from one round can also show in the
        // next.
        for (int round = 0; round < 4; ++round) {
            Image image;
            // The exit codes tell the parent what went wrong, since a failed expectation in the
            // child would not reach it. Ending on a signal shows as `exited` being false.
            if (!image.LoadFromMemory(gif.data(), gif.size())) std::exit(3);
            for (int x = 0; x < kWidth; ++x)
                if (image.Pixels()[x].argb != kG) std::exit(4);
            Image after(kWidth, 1);  // the block behind it, then both freed
        }
    });
    EXPECT_TRUE(child.exited) << child.err;
    EXPECT_EQ(child.status, 0) << "3: refused, 4: wrong pixels; " << child.err;
}

// The first frame's extent, its offset included, is held to the load limit
// before anything decodes it, as is the logical screen.
TEST_F(ImageFile, AGifFramesOffsetCountsTowardTheLimit)
{
    // The extent is (left + width) x (top + height), against a limit of 100 pixels. At left 30 it
    // is 34 * 4 = 136 and refused, though the frame has only 16 pixels; at left 21 it is 25 * 4 =
    // 100 and loads.
    const struct {
        const char* name;
        int left, top;
        bool loads;
    } cases[] = {
        {"a 4 x 4 frame at the corner", 0, 0, true},
        {"at left 30: 34 x 4", 30, 0, false},
        {"at top 30: 4 x 34", 0, 30, false},
        {"at left 21: 25 x 4, the limit itself", 21, 0, true},
    };
    const std::vector<unsigned char> indices(16, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string gif =
            GifOf(4, 4, kGifTable, {{c.left, c.top, 4, 4, false, indices, "", -1}});
        Image image;
        image.SetLoadLimit(100);
        EXPECT_EQ(image.LoadFromMemory(gif.data(), gif.size()), c.loads) << image.Error();
        if (!c.loads) {
            EXPECT_NE(std::string(image.Error()).find("too large ("), std::string::npos)
                << image.Error();
        }
    }
}

// What a format without alpha makes of the words: 0x80405060 becomes 0xFF405060.
std::vector<std::uint32_t> Opaque(const std::uint32_t* words, int n)
{
    std::vector<std::uint32_t> out(words, words + n);
    for (std::uint32_t& word : out) word |= 0xFF000000u;
    return out;
}

TEST_F(ImageFile, OtherFormatsLoadExactly)
{
    // The traces share one scope and add up, so a failure in the TGA also prints "BMP"; the latest
    // trace names the format at fault.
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
    // A JPEG's start and a frame header that claims 60000 x 60000 (0xEA60 twice) with 3
    // components. The 9 bytes appended next describe the components and complete the header's
    // length of 17.
    std::string jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03", 12);
    jpeg.append(9, '\x01');
    std::string webp = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WEBP", 8 of chunk header and 10 of data.
    Le32(webp, 22);
    webp += "WEBPVP8X";
    Le32(webp, 10);
    webp.append(4, '\0');
    // VP8X stores each side less one in 3 bytes, low byte first: 0x003FFF is 16383, so 16384.
    webp += std::string("\xFF\x3F\x00\xFF\x3F\x00", 6);  // 16384 x 16384
    // The files hold almost no pixels, so the refusal must come from the header. The products also
    // overflow narrow arithmetic: 60000 * 60000 does not fit a signed 32-bit integer, and 100000 *
    // 100000 does not fit an unsigned one. The BMP's negative height must count by its size.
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

// ---- Files that must be refused ---------------------------------------------

// A small valid PNG: signature, IHDR, two IDATs, IEND.
std::string SmallPng() { return png_samples::Encode(Make({"rgba", 6, 8, false, 5, 4, false})); }

// Offsets where each chunk starts, and the end.
std::vector<std::size_t> ChunkBoundaries(const std::string& png)
{
    // The first chunk starts after the 8-byte signature.
    std::vector<std::size_t> at{8};
    // Goes on while a length and a type can still be read. It expects a well-formed PNG, whose
    // last entry is then the file's size.
    while (at.back() + 8 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at.back());
        const std::size_t length =
            std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
        // 12 bytes surround the data: length, type and CRC. The 13-byte IHDR at 8 is followed by
        // the next chunk at 8 + 13 + 12 = 33.
        at.push_back(at.back() + length + 12);
    }
    return at;
}

struct BadFile {
    std::string name;
    std::string bytes;
    // Compared as a beginning, so "truncated" accepts any detail after it, while a full text pins
    // down the detail too.
    std::string reason;  // in Error(), after the name
};

std::vector<BadFile> BadFiles()
{
    const std::string good = SmallPng();
    std::vector<BadFile> bad;
    bad.push_back({"empty file", "", "not an image (the file is empty)"});
    bad.push_back({"text", "hello, this is no picture at all\n", "not an image"});
    // Formats SDL2_image would read, which the loader does not take: each
    // is refused as what it is to the toolkit, no image.
    const std::string none = "not an image (none of PNG, JPEG, BMP, GIF, TGA, QOI or WebP)";
    const std::pair<const char*, std::string> otherFormats[] = {
        {"TIFF", std::string("II*\0\x08\0\0\0\x01\0\0\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26)},
        {"PNM", std::string("P6\n1 1\n255\n\0\0\0", 14)},
        {"XPM", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n"},
        {"PCX",
         std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\0') + std::string("\xC1\0", 2)},
        {"ICO", std::string("\0\0\x01\0\x01\0\x01\x01\0\0\x01\0\x20\0\x30\0\0\0\x16\0\0\0", 22) +
                    std::string(48, '\0')},
    };
    for (const auto& format : otherFormats) bad.push_back({format.first, format.second, none});
    bad.push_back({"7 bytes of a signature", good.substr(0, 7), "truncated"});
    std::string damaged = good;
    damaged[1] = 'Q';
    bad.push_back({"damaged signature", damaged, "corrupt (a damaged PNG signature)"});

    const std::vector<std::size_t> ends = ChunkBoundaries(good);
    // Leaves out the last entry, because a cut there would be the whole valid file. The first cut,
    // at 8, keeps the signature alone; the cuts 5 bytes further on end inside a chunk's type.
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const std::size_t at = ends[i];
        bad.push_back({"cut at byte " + std::to_string(at), good.substr(0, at), "truncated"});
        bad.push_back(
            {"cut at byte " + std::to_string(at + 5), good.substr(0, at + 5), "truncated"});
    }
    bad.push_back({"one byte short", good.substr(0, good.size() - 1), "truncated"});

    std::string crc = good;
    crc[ends[1] + 9] ^= 0x20;  // a byte of the first IDAT's data
    bad.push_back({"bad CRC", crc, "corrupt (bad CRC in chunk IDAT)"});
    std::string headerCrc = good;
    // Byte 16 is the top byte of the width. The flip turns 5 into 16777221, and times 4 rows that
    // is above the default limit, so the CRC must be checked before the size is believed.
    headerCrc[16] ^= 0x01;
    bad.push_back({"bad IHDR CRC", headerCrc, "corrupt (bad CRC in chunk IHDR)"});
    // Chunks without data have a CRC too (over the type alone).
    std::string endCrc = good;
    endCrc[endCrc.size() - 1] ^= 0x01;
    bad.push_back({"bad IEND CRC", endCrc, "corrupt (bad CRC in chunk IEND)"});
    std::string empty = Chunk("prIv", "");
    // An empty chunk is 12 bytes long and ends with its CRC, so this changes the CRC and not the
    // type.
    empty[empty.size() - 2] ^= 0x10;
    bad.push_back({"bad CRC in an empty ancillary chunk",
                   good.substr(0, ends[1]) + empty + good.substr(ends[1]),
                   "corrupt (bad CRC in chunk prIv)"});

    // Right CRCs, wrong content: the decoder itself must refuse it.
    std::string deflate =
        png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(5, 4, 8, 6, 0)) +
        Chunk("IDAT", std::string("\x78\x9c\xff\xff\xff\xff\xff", 7)) + Chunk("IEND", "");
    bad.push_back({"broken deflate data", deflate, "corrupt"});
    bad.push_back({"bit depth 3",
                   png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(5, 4, 3, 2, 0)) +
                       good.substr(ends[1]),
                   "corrupt (colour type 2 with bit depth 3)"});
    bad.push_back({"no IDAT",
                   png_samples::kSignature + good.substr(8, ends[1] - 8) + Chunk("IEND", ""),
                   "corrupt (no IDAT chunk before IEND)"});
    // 10^10 pixels claimed in 57 bytes.
    bad.push_back(
        {"100000 x 100000 header",
         png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(100000, 100000, 8, 6, 0)) +
             Chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND", ""),
         "too large (100000 x 100000 pixels, more than the limit of 67108864)"});
    bad.push_back({"zero width",
                   png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(0, 4, 8, 6, 0)) +
                       good.substr(ends[1]),
                   "corrupt (a side of 0 in the header)"});
    const std::string jpeg = SampleJpeg();
    bad.push_back({"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "truncated"});
    bad.push_back({"JPEG cut in its header", jpeg.substr(0, 40), "truncated"});
    bad.push_back({"GIF without a colour table",
                   GifOf(2, 1, "", {{0, 0, 2, 1, false, {0, 1}, "", -1}}),
                   "corrupt (a frame without a colour table)"});
    bad.push_back({"GIF without a frame", GifOf(2, 1, kGifTable, {}),
                   "truncated (the file ends before a whole frame)"});
    bad.push_back({"GIF whose frame's codes end early",
                   GifOf(2, 2, kGifTable, {{0, 0, 2, 2, false, {0, 1, 2}, "", -1}}),
                   "truncated (the file ends inside the first frame)"});
    // Found by the fuzz target when SDL2_image decoded GIFs: the first
    // crashed its decoder, the second made it allocate 254 MB for a later frame.
    bad.push_back({"GIF with LZW code size 0",
                   std::string("\x47\x49\x46\x38\x37\x61\x97\xd3\x03\x00\x34\x61\x6b\x2c\x03\x00"
                               "\x00\x00\x00\x2c\x03\x00\x00\x00\x2c\x03\x00\x00\x00\x00",
                               30),
                   "corrupt (an LZW code size of 0)"});
    bad.push_back({"GIF with a huge frame after a broken one",
                   std::string("\x47\x49\x46\x38\x37\x61\x97\xd3\x03\x00\x00\x00\x00\x2c\x03\x00"
                               "\x00\x00\x00\x2c\x03\x00\x00\x2c\x03\x00\x31\x00\x00\x2c\x03\x00"
                               "\x00\x00\x00\x2c\x03\x00\x47\xff\xff\x07\x2c\x03\x00\x6b\x2c\x49"
                               "\x46\x38\x37\xe1\x6b\x0a\x00\x00\x00\x0d\x60\x24\x00\x2c\x03\x00"
                               "\x00\x00\x00\x21\x00\x25\x00\x16\x00\x00\xc1\xc1\xff\xff\x07\x0c"
                               "\x00\x00\x60\xf0\x00\x2d\x39\xd2\x0c\x0c\x0c\x61\x6b\x2c\x03\x00",
                               96),
                   "corrupt (an LZW code size of 44)"});
    return bad;
}

// rfind with position 0 matches only at the start, so the message must begin with the name and the
// reason. It must also be a single line.
void ExpectRefused(const Image& image, const std::string& name, const std::string& reason)
{
    const std::string why = image.Error();
    EXPECT_EQ(why.rfind("cannot load " + name + ": " + reason, 0), 0u) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

TEST_F(ImageFile, BrokenFilesAreRefusedWithTheirReasonAndChangeNothing)
{
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        const std::string path = folder + "/bad";
        WriteFile(path, bad.bytes);
        Image image;
        Mark(image);
        // Taken after Mark, which gives the image a new buffer. Both loads below use the same
        // image, so neither refusal may touch it.
        const Color* pixels = image.Pixels();
        EXPECT_FALSE(image.Load(path.c_str()));
        ExpectRefused(image, path, bad.reason);
        ExpectUnchanged(image, pixels);
        EXPECT_FALSE(image.LoadFromMemory(bad.bytes.data(), bad.bytes.size()));
        ExpectRefused(image, "the image in memory", bad.reason);
        ExpectUnchanged(image, pixels);
    }
}

TEST_F(ImageFile, PathsThatAreNoPictureAreRefused)
{
    mkdir((folder + "/folder").c_str(), 0755);
    // /dev/zero never ends: a loader that read it as a file would not come back.
    const std::pair<std::string, std::string> cases[] = {
        {folder + "/missing.png", "missing (no such file)"},
        {folder + "/folder", "not an image (a folder)"},
        {"/dev/null", "not an image (not a regular file)"},
        {"/dev/zero", "not an image (not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Image image;
        Mark(image);
        const Color* pixels = image.Pixels();
        EXPECT_FALSE(image.Load(c.first.c_str()));
        ExpectRefused(image, c.first, c.second);
        ExpectUnchanged(image, pixels);
    }
    // A missing name has a message of its own, with no path in it. The null buffer comes with a
    // size of 10, so the pointer itself has to be checked, not only the length.
    Image image;
    EXPECT_FALSE(image.Load(""));
    EXPECT_STREQ(image.Error(), "cannot load an image: no file name");
    EXPECT_FALSE(image.Load(nullptr));
    EXPECT_STREQ(image.Error(), "cannot load an image: no file name");
    EXPECT_FALSE(image.LoadFromMemory(nullptr, 10));
    EXPECT_TRUE(image.Empty());
}

// A FIFO with no writer would hold a plain open() forever: it is refused from
// its type at once. In a child, so that a hang ends at the deadline.
TEST_F(ImageFile, AFifoIsRefusedWithoutWaitingForAWriter)
{
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs or devices on Windows";
#else
    const std::string fifo = folder + "/fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ChildResult child = RunInChild(
        [&] {
            Image image;
            std::printf("%d %s", image.Load(fifo.c_str()), image.Error());
        },
        std::chrono::seconds(5));
    EXPECT_FALSE(child.timedOut) << "Load did not return";
    // The leading 0 is Load's false, printed by the child in front of the message.
    EXPECT_EQ(child.out, "0 cannot load " + fifo + ": not an image (not a regular file)");
#endif
}

// A name with control characters in it still gives one printable line, for
// loading and saving alike: each such byte shows as '?'.
TEST_F(ImageFile, ControlCharactersInTheNameAreShownAsQuestionMarks)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses control characters in a file name (Invalid argument), so "
                    "no such file is missing";
#endif
    // DEL is written in octal because a hexadecimal escape would also swallow the "de" after it,
    // both being hex digits.
    const char* const odd[] = {"two\nlines", "a\177del", "tab\there", "esc\033[2J", "cr\r"};
    for (const char* name : odd) {
        SCOPED_TRACE(name);
        // The rule the messages must follow: bytes below 0x20 and 0x7F become '?', one for one, so
        // the length stays. The cast keeps bytes from 0x80 up, negative where char is signed, from
        // being counted as control characters.
        auto shown = [](std::string path) {
            for (char& c : path)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
            return path;
        };
        const std::string path = folder + "/" + name, missing = folder + "/none/" + name;
        Image image;
        EXPECT_FALSE(image.Load(path.c_str()));
        EXPECT_EQ(std::string(image.Error()),
                  "cannot load " + shown(path) + ": missing (no such file)");
        // Two different refusals: the empty image is turned down before the file system is asked
        // ("cannot save"), while the 1 x 1 one fails to create its file and gives the system's
        // reason ("cannot write").
        const Image empty, one(1, 1);
        EXPECT_FALSE(empty.SavePng(path.c_str()));
        EXPECT_EQ(std::string(empty.Error()),
                  "cannot save " + shown(path) + ": the image is empty");
        EXPECT_FALSE(one.SavePng(missing.c_str()));
        EXPECT_EQ(std::string(one.Error()),
                  "cannot write " + shown(missing) + ": No such file or directory");
    }
}

// A path longer than Error()'s line gives way in its middle, whatever the
// call: the start, the file's name and the whole reason stay.
TEST_F(ImageFile, ALongPathKeepsItsReason)
{
    std::string path = folder;
    // 60 times 7 characters add 420, well past the 255 that the line holds.
    for (int i = 0; i < 60; ++i) path += "/folder";
    path += "/picture.png";
    ASSERT_GT(path.size(), 255u);
    const Image empty, one(1, 1);
    struct LongCase {
        const char* call;
        // Kept as a callable so that three different calls share the checks below; `image` is the
        // object whose Error() that call fills.
        std::function<bool()> run;
        const Image* image;
        const char* start;
        const char* end;
    };
    Image loaded;
    const LongCase cases[] = {
        {"Load", [&] { return loaded.Load(path.c_str()); }, &loaded, "cannot load ",
         "/picture.png: missing (no such file)"},
        {"SavePng of an empty image", [&] { return empty.SavePng(path.c_str()); }, &empty,
         "cannot save ", "/picture.png: the image is empty"},
        {"SavePng", [&] { return one.SavePng(path.c_str()); }, &one, "cannot write ",
         "/picture.png: No such file or directory"},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_FALSE(c.run());
        const std::string why = c.image->Error();
        const std::string end = c.end;
        EXPECT_LT(why.size(), 256u);
        EXPECT_EQ(why.rfind(c.start + folder, 0), 0u) << why;
        // Checked before the comparison, whose start, size minus size, would wrap around if the
        // message were shorter than its expected end.
        ASSERT_GE(why.size(), end.size()) << why;
        EXPECT_EQ(why.compare(why.size() - end.size(), end.size(), end), 0) << why;
        // The dots mark the place where the middle of the path was left out.
        EXPECT_NE(why.find("..."), std::string::npos) << why;
    }
}

TEST_F(ImageFile, LoadLimitIsInclusive)
{
    const std::string bytes = SmallPng();  // 5 x 4 = 20 pixels
    Image image;
    // One pixel too few for the 20 of the picture; the limit of exactly 20 further down must let
    // it in.
    image.SetLoadLimit(19);
    EXPECT_FALSE(image.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_NE(std::string(image.Error()).find("too large (5 x 4 pixels"), std::string::npos)
        << image.Error();
    image.SetLoadLimit(20);
    EXPECT_TRUE(image.LoadFromMemory(bytes.data(), bytes.size())) << image.Error();
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.LoadLimit(), 20);
    Image fresh;
    EXPECT_EQ(fresh.LoadLimit(), Image::kDefaultLoadLimit);
    // The limit goes with the image, moved or copied.
    fresh = std::move(image);
    EXPECT_EQ(fresh.LoadLimit(), 20);
    EXPECT_EQ(fresh.Copy().LoadLimit(), 20);
}

// ---- PngSuite ------------------------------------------------------------------

// Why each broken file of the suite is refused.
const std::pair<const char*, const char*> kSuiteRefusals[] = {
    {"xc1n0g08.png", "corrupt (colour type 1 with bit depth 8)"},
    {"xc9n2c08.png", "corrupt (colour type 9 with bit depth 8)"},
    {"xcrn0g04.png", "corrupt (a damaged PNG signature)"},
    {"xcsn0g01.png", "corrupt (bad CRC in chunk IDAT)"},
    {"xd0n2c08.png", "corrupt (colour type 2 with bit depth 0)"},
    {"xd3n2c08.png", "corrupt (colour type 2 with bit depth 3)"},
    {"xd9n2c08.png", "corrupt (colour type 2 with bit depth 99)"},
    {"xdtn0g01.png", "corrupt (no IDAT chunk before IEND)"},
    {"xhdn0g08.png", "corrupt (bad CRC in chunk IHDR)"},
    {"xlfn0g04.png", "corrupt (a damaged PNG signature)"},
    {"xs1n0g01.png", "corrupt (a damaged PNG signature)"},
    {"xs2n0g01.png", "corrupt (a damaged PNG signature)"},
    {"xs4n0g01.png", "corrupt (a damaged PNG signature)"},
    {"xs7n0g01.png", "corrupt (a damaged PNG signature)"},
};

std::vector<std::string> SuiteFiles()
{
    std::vector<std::string> names;
    DIR* dir = opendir(BC_PNGSUITE_DIR);
    // A folder that cannot be opened gives an empty list; the tests notice it by the number of
    // files they expect.
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length is checked first so that the subtraction cannot wrap; a file named just
        // ".png" is left out too.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
    }
    closedir(dir);
    return names;
}

TEST(PngSuite, EveryValidFileEqualsLibpngsPixels)
{
    const std::vector<std::string> names = SuiteFiles();
    ASSERT_GE(names.size(), 170u) << "PngSuite missing from " BC_PNGSUITE_DIR;
    int valid = 0;
    for (const std::string& name : names) {
        // The suite's broken files are those whose names begin with x; the next test takes them.
        if (name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const std::string path = std::string(BC_PNGSUITE_DIR) + "/" + name;
        std::vector<std::uint32_t> expected;
        int width = 0, height = 0;
        std::string why;
        ASSERT_TRUE(png_samples::Decode(FileBytes(path), expected, width, height, why)) << why;
        Image image;
        ASSERT_TRUE(image.Load(path.c_str())) << image.Error();
        ASSERT_EQ(image.Width(), width);
        ASSERT_EQ(image.Height(), height);
        const std::vector<std::uint32_t> got = Words(image);
        int wrong = 0;
        // Counts each wrong pixel but reports the first three only, so that a badly read picture
        // does not flood the output.
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && wrong++ < 3)
                ADD_FAILURE() << std::hex << "pixel " << std::dec << i << ": " << std::hex << got[i]
                              << " instead of " << expected[i];
        EXPECT_EQ(wrong, 0);
        ++valid;
    }
    // Makes sure the loop really compared files and did not skip its way to a pass.
    EXPECT_GE(valid, 150);
}

TEST(PngSuite, EveryBrokenFileIsRefusedWithItsReason)
{
    const std::vector<std::string> names = SuiteFiles();
    int broken = 0;
    for (const std::string& name : names) {
        if (name[0] != 'x') continue;
        SCOPED_TRACE(name);
        const char* reason = nullptr;
        for (const auto& refusal : kSuiteRefusals)
            if (name == refusal.first) reason = refusal.second;
        // A broken file that the table does not know is a failure, so an addition to the suite
        // needs its reason added there.
        ASSERT_NE(reason, nullptr) << "a broken file without its expected reason";
        const std::string path = std::string(BC_PNGSUITE_DIR) + "/" + name;
        Image image;
        Mark(image);
        const Color* pixels = image.Pixels();
        EXPECT_FALSE(image.Load(path.c_str()));
        ExpectRefused(image, path, reason);
        ExpectUnchanged(image, pixels);
        ++broken;
    }
    // File names in a folder are unique and each one met had an entry, so equal counts mean that
    // all 14 entries were tried. An empty or missing folder fails here.
    EXPECT_EQ(broken, int(sizeof kSuiteRefusals / sizeof kSuiteRefusals[0]));
}

}  // namespace
