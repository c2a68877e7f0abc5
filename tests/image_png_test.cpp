// Image::Load and LoadFromMemory of PNGs with the real media wrapper: every
// colour type, depth and interlace from an encoder of the tests' own, and
// PngSuite against libpng's reading of the same files.
#include "display/image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/image_encoders.h"
#include "tests/support/image_file_checks.h"
#include "tests/support/png_samples.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_encoders;
using namespace image_file_checks;

// ---- Every colour type from an encoder of the tests' own ---------------------

// 8-bit ARGB of each pixel as the PNG rules define it, from the samples.
std::vector<std::uint32_t> Expected(const Sample& sample)
{
    const int channels = png_samples::Channels(sample.colourType);
    // The largest sample value at this depth: 1, 3, 15, 255 or 65535.
    const unsigned maximum = (1u << sample.depth) - 1;
    // Depths 1, 2, 4 and 8 divide exactly, because 255 is a multiple of 1, 3, 15 and 255: sample 2
    // at depth 2 gives 2 * 255 / 3 = 170, with nothing lost to rounding.
    auto eight = [&](unsigned v) {
        return sample.depth == 16 ? v >> 8 : v * 255 / maximum;  // high byte for 16 bits
    };
    // Joins two bytes, high one first, for channel i: channel 1 reads bytes 2 and 3. The casts to
    // uint8_t matter where char is signed, since a byte of 0x80 or more would otherwise be widened
    // with its sign bits.
    auto key = [&](int i) {  // tRNS's 16-bit values
        return unsigned(std::uint8_t(sample.transparency[2 * std::size_t(i)])) << 8 |
               std::uint8_t(sample.transparency[2 * std::size_t(i) + 1]);
    };
    std::vector<std::uint32_t> out;
    for (int i = 0; i < sample.width * sample.height; ++i) {
        // Samples lie interleaved in row order, one 16-bit word per channel at every depth, so
        // pixel 5 of an RGB image starts at word 15. Interlacing plays no part in the expected
        // pixels.
        const std::uint16_t* s = &sample.samples[std::size_t(i) * std::size_t(channels)];
        unsigned r = 0, g = 0, b = 0, a = 255;
        switch (sample.colourType) {
        case 0:
            r = g = b = eight(s[0]);
            // The raw sample is compared, not the reduced one: 16-bit greys 0x1234 and 0x1235 both
            // become 0x12, but a key of 0x1234 clears the first alone.
            if (!sample.transparency.empty() && s[0] == key(0)) a = 0;
            break;
        case 2:
            r = eight(s[0]), g = eight(s[1]), b = eight(s[2]);
            // All three channels must match the key; a pixel that shares one or two of them stays
            // opaque.
            if (!sample.transparency.empty() && s[0] == key(0) && s[1] == key(1) && s[2] == key(2))
                a = 0;
            break;
        case 3:
            // Here the sample is an index and is not scaled; each palette entry takes three bytes,
            // so index 2 starts at byte 6.
            r = std::uint8_t(sample.palette[3 * std::size_t(s[0])]);
            g = std::uint8_t(sample.palette[3 * std::size_t(s[0]) + 1]);
            b = std::uint8_t(sample.palette[3 * std::size_t(s[0]) + 2]);
            // For a palette, tRNS holds one alpha byte per entry instead of a key. It may be
            // shorter than the palette, and the entries past its end keep alpha 255.
            if (s[0] < sample.transparency.size()) a = std::uint8_t(sample.transparency[s[0]]);
            break;
        case 4:
            r = g = b = eight(s[0]);
            a = eight(s[1]);
            break;
        default:
            r = eight(s[0]), g = eight(s[1]), b = eight(s[2]);
            a = eight(s[3]);
            break;
        }
        // Every channel is at most 255 by now, so the four fields cannot overlap.
        out.push_back(a << 24 | r << 16 | g << 8 | b);
    }
    return out;
}

TEST_F(ImageFile, EveryColourTypeDepthAndInterlaceLoadsExactly)
{
    // At 1, 2 and 4 bits a width of 13 ends each row inside a byte (13 bits are one byte and five
    // bits), which exercises the padding. The small interlaced sizes leave some Adam7 passes
    // without pixels: pass 2 starts at column 4, so an image 3 wide has none there.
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
        // Computed from the samples and not from the encoded bytes, so a mistake in the encoder
        // cannot hide in the expectation.
        const std::vector<std::uint32_t> expected = Expected(sample);
        // The test's own decoder agrees with libpng first.
        std::vector<std::uint32_t> libpng;
        int w = 0, h = 0;
        std::string why;
        ASSERT_TRUE(png_samples::Decode(bytes, libpng, w, h, why)) << why;
        // A mismatch here points to the encoder or to Expected, and stops the test before Image is
        // blamed for it.
        ASSERT_EQ(libpng, expected);
        ExpectLoads(bytes, c.width, c.height, expected);
    }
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
    // An unreadable folder gives an empty list; the tests notice it by their counts.
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length check comes first because size() - 4 would wrap for names such as "." and
        // make compare throw.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
    }
    closedir(dir);
    return names;
}

TEST(PngSuite, EveryValidFileEqualsLibpngsPixels)
{
    const std::vector<std::string> names = SuiteFiles();
    // Without this an empty folder would run no comparison at all.
    ASSERT_GE(names.size(), 170u) << "PngSuite missing from " BC_PNGSUITE_DIR;
    int valid = 0;
    for (const std::string& name : names) {
        // A leading x marks the suite's deliberately broken files, which the next test takes.
        if (name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const std::string path = std::string(BC_PNGSUITE_DIR) + "/" + name;
        std::vector<std::uint32_t> expected;
        int width = 0, height = 0;
        std::string why;
        ASSERT_TRUE(png_samples::Decode(FileBytes(path), expected, width, height, why)) << why;
        Image image;
        ASSERT_TRUE(image.Load(path.c_str())) << image.Error();
        // The sizes must agree before the pixels are compared, as the loop indexes both lists by
        // the same i.
        ASSERT_EQ(image.Width(), width);
        ASSERT_EQ(image.Height(), height);
        const std::vector<std::uint32_t> got = Words(image);
        int wrong = 0;
        // Every differing pixel is counted, but only the first three are printed: wrong++ runs
        // just when the words differ, and yields 0, 1 and 2 for those.
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && wrong++ < 3)
                ADD_FAILURE() << std::hex << "pixel " << std::dec << i << ": " << std::hex << got[i]
                              << " instead of " << expected[i];
        EXPECT_EQ(wrong, 0);
        ++valid;
    }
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
        // A file with no entry in the table stops the test here, before the null reason is used.
        ASSERT_NE(reason, nullptr) << "a broken file without its expected reason";
        const std::string path = std::string(BC_PNGSUITE_DIR) + "/" + name;
        Image image;
        Mark(image);
        // Taken before Load, so that the check after the refusal knows which pixels the image
        // held.
        const Color* pixels = image.Pixels();
        EXPECT_FALSE(image.Load(path.c_str()));
        ExpectRefused(image, path, reason);
        ExpectUnchanged(image, pixels);
        ++broken;
    }
    // Each file counted had its own entry in the table, so equal counts (14) also prove that no
    // listed file is absent from the folder.
    EXPECT_EQ(broken, int(sizeof kSuiteRefusals / sizeof kSuiteRefusals[0]));
}

}  // namespace
