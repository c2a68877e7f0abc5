// The same text gives the same pixels everywhere: texts in DejaVu Sans,
// Liberation Sans and a PCF font, smooth and crisp, in each draw mode, drawn
// onto one canvas whose pixels hash to the value below. The same test runs
// natively and in the browser build under node, so both builds of FreeType,
// HarfBuzz and the placement must agree pixel for pixel.
#include "display/font.h"
#include "display/raster.h"
#include "display/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 400, kHeight = 300;

std::uint64_t Hash(const std::vector<Color>& pixels)
{
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the bytes, low byte first
    for (const Color c : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            h = (h ^ (c.argb >> shift & 0xFF)) * 1099511628211ull;
    return h;
}

TEST(FontPixels, TheSameTextGivesTheSamePixelsInEveryBuild)
{
    struct Sample {
        const char* path;
        int size;
        const char* text;
    } const samples[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 9, "AV To Wa \xC3\xA9t\xC3\xA9\tfin"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16, "Jackdaws love my big sphinx"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 48, "AVg\xE2\x82\xAC"},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 13,
         "Liberation: To Wa\nsecond line \xFF"},
        {"/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz", 13, "6x13 PCF: \xC3\xA6\xC3\xB8"},
    };
    std::vector<Color> pixels(std::size_t(kWidth) * kHeight);
    const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
    for (int y = 0; y < kHeight; ++y)  // a ground that shows every blend
        for (int x = 0; x < kWidth; ++x)
            pixels[std::size_t(y) * kWidth + x] =
                Color(std::uint32_t(0x80000000u + (x * 0x010203u + y * 0x030201u)));
    const DrawMode modes[] = {DrawMode::Copy, DrawMode::Blend, DrawMode::Add, DrawMode::Mask};
    int y = 2, k = 0;
    for (const Sample& s : samples) {
        Font font;
        ASSERT_TRUE(font.Load(s.path, s.size)) << font.Error();
        for (bool smooth : {true, false}) {
            TextOptions options;
            options.font = &font;
            options.smooth = smooth;
            options.scale = k % 3 == 2 ? 2 : 1;
            const DrawMode mode = modes[k % 4];
            const Point end =
                DrawText(canvas.With(mode), 3 - k, y, s.text,
                         Color(0xB0F0C020u + 0x00102030u * std::uint32_t(k)), options);
            EXPECT_GT(end.x, 3 - k);
            y += TextSize(s.text, options).height / 2 + 2;
            ++k;
        }
    }
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(pixels)));
    EXPECT_STREQ(hash, "96ecff055bafbc5f");
}

}  // namespace
