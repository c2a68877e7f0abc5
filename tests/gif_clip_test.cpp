// GIF clips as players show them: no delay under 2 cs (players show those
// as 10 cs), delays that add up to the frames' own times, and colours within
// 2 a channel on average where a frame has more than 256 of them (exact up
// to 256). GifWriter is fed directly and its files read back with giflib.
#include "display/canvas.h"
#include "display/files/gif_write.h"
#include "display/font.h"
#include "display/text.h"
#include "tests/support/png.h"
#include "tests/support/temp_folder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Clip {
    std::vector<int> delays;                      // centiseconds
    std::vector<std::vector<std::uint32_t>> rgb;  // each frame's pixels, 0xRRGGBB
};

bool ReadClip(const std::string& path, Clip& clip)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    for (int i = 0; ok && i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        (void)DGifSavedExtensionToGCB(gif, i, &control);
        clip.delays.push_back(control.DelayTime);
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map =
            image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<std::uint32_t> rgb;
        for (int p = 0; p < image.ImageDesc.Width * image.ImageDesc.Height; ++p) {
            const GifColorType c = map->Colors[image.RasterBits[p]];
            rgb.push_back(std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue);
        }
        clip.rgb.push_back(rgb);
    }
    (void)DGifCloseFile(gif, &error);
    return ok;
}

// One frame a colour of its own (its index in red and green), presented at
// the given milliseconds; the last shown for 100 ms.
Clip Write(const std::string& path, const std::vector<std::int64_t>& times)
{
    GifWriter writer;
    char error[512] = {};
    EXPECT_TRUE(writer.Open(path.c_str(), 4, 2, error, sizeof error)) << error;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::vector<Color> pixels(8, Color(std::uint8_t(i), std::uint8_t(i >> 8), 7));
        EXPECT_TRUE(writer.Add(pixels.data(), times[i], error, sizeof error)) << error;
    }
    EXPECT_TRUE(writer.Close(error, sizeof error)) << error;
    Clip clip;
    EXPECT_TRUE(ReadClip(path, clip));
    return clip;
}

// Each row: the frames' times; the rule checked against every row is the
// stated one: each GIF frame shows the latest frame presented by its start,
// at most 1 cs from that frame's own time, and no delay is under 2 cs.
TEST(GifClip, DelaysAddUpToTheFramesTimesAndNoneIsUnderTwoCentiseconds)
{
    TempFolder folder("bc-gif-clip");
    std::vector<std::int64_t> sixty, uneven, bursts;
    for (int i = 0; i < 120; ++i) sixty.push_back(i * 1000 / 60);
    for (int i = 0; i < 90; ++i) uneven.push_back(i * 23 + (i % 5) * 3);
    for (int i = 0; i < 40; ++i) bursts.push_back((i / 4) * 100 + (i % 4) * 4);
    const std::vector<std::int64_t> rows[] = {
        sixty, uneven, bursts, {0, 10, 20, 30}, {500, 505, 509, 530}, {0, 400, 401}};
    for (const auto& times : rows) {
        SCOPED_TRACE(testing::PrintToString(times));
        const Clip clip = Write(folder.path() + "/clip.gif", times);
        ASSERT_FALSE(clip.delays.empty());
        std::int64_t at = 0;  // the GIF's time, in centiseconds from the first frame
        std::size_t shownBefore = 0;
        for (std::size_t k = 0; k < clip.delays.size(); ++k) {
            EXPECT_GE(clip.delays[k], 2) << "frame " << k;
            const std::uint32_t shown = clip.rgb[k][0];
            const std::size_t frame = (shown >> 16) | ((shown >> 8 & 0xFF) << 8);
            ASSERT_LT(frame, times.size());
            EXPECT_GT(frame + 1, shownBefore) << "frames out of order at " << k;
            // The latest frame presented by then is the one shown.
            std::size_t latest = 0;
            while (latest + 1 < times.size() && (times[latest + 1] - times[0] + 5) / 10 <= at + 1)
                ++latest;
            EXPECT_EQ(frame, latest) << "GIF frame " << k << " at " << at << " cs";
            EXPECT_LE(std::llabs((times[frame] - times[0] + 5) / 10 - at), 1)
                << "GIF frame " << k << " drifted";
            shownBefore = frame + 1;
            at += clip.delays[k];
        }
        EXPECT_EQ(shownBefore, times.size()) << "the last frame is missing";
        EXPECT_EQ(at, (times.back() - times[0] + 5) / 10 + 10) << "the delays do not add up";
    }
}

// The mean of |GIF - picture| per channel, over one frame of the picture.
double MeanError(const std::string& path, const std::vector<std::uint32_t>& argb, int width,
                 int height)
{
    std::vector<Color> pixels;
    pixels.reserve(argb.size());
    for (const std::uint32_t p : argb) pixels.emplace_back(p | 0xFF000000u);
    {
        GifWriter writer;
        char error[512] = {};
        EXPECT_TRUE(writer.Open(path.c_str(), width, height, error, sizeof error)) << error;
        EXPECT_TRUE(writer.Add(pixels.data(), 0, error, sizeof error)) << error;
        EXPECT_TRUE(writer.Close(error, sizeof error)) << error;
    }
    Clip clip;
    EXPECT_TRUE(ReadClip(path, clip));
    if (clip.rgb.size() != 1 || clip.rgb[0].size() != argb.size()) return 1e9;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < argb.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::uint64_t(
                std::abs(int(argb[i] >> shift & 0xFF) - int(clip.rgb[0][i] >> shift & 0xFF)));
    return double(sum) / double(3 * argb.size());
}

std::size_t Colours(const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint32_t> sorted;
    sorted.reserve(argb.size());
    for (const std::uint32_t p : argb) sorted.push_back(p & 0xFFFFFF);
    std::sort(sorted.begin(), sorted.end());
    return std::size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// The fonts picture and a breakout frame with a TrueType score over it:
// more than 256 colours each, within 2 a channel on average; a frame of 256
// colours exactly.
TEST(GifClip, FramesOfManyColoursGetAPaletteOfTheirOwn)
{
    TempFolder folder("bc-gif-clip");
    std::vector<std::uint32_t> fonts, breakout;
    int fw = 0, fh = 0, bw = 0, bh = 0;
    ASSERT_TRUE(ReadPng(BC_SOURCE_DIR "/docs/fonts.png", fonts, fw, fh));
    ASSERT_TRUE(ReadPng(BC_SOURCE_DIR "/docs/breakout-web.png", breakout, bw, bh));
    Font font;
    ASSERT_TRUE(font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 28))
        << font.Error();
    std::vector<Color> scored;
    scored.reserve(breakout.size());
    for (const std::uint32_t p : breakout) scored.emplace_back(p | 0xFF000000u);
    TextOptions options;
    options.font = &font;
    const Canvas canvas{scored.data(), bw, bh, bw};
    (void)DrawText(canvas, 16, 8, "SCORE 012340  LIVES 3", Color(250, 230, 90), options);
    (void)DrawText(canvas, bw / 3, bh / 2, "Level 2", Color(120, 200, 255), options);
    std::vector<std::uint32_t> frame;
    frame.reserve(scored.size());
    for (const Color c : scored) frame.push_back(c.argb);
    const struct {
        const char* name;
        const std::vector<std::uint32_t>& argb;
        int width, height;
    } rows[] = {{"fonts picture", fonts, fw, fh}, {"breakout, TrueType score", frame, bw, bh}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GT(Colours(row.argb), 256u) << "not a picture of many colours";
        const double error = MeanError(folder.path() + "/one.gif", row.argb, row.width, row.height);
        std::printf("%s: %zu colours, mean error %.3f a channel\n", row.name, Colours(row.argb),
                    error);
        EXPECT_LE(error, 2.0);
    }
    std::vector<std::uint32_t> few;
    few.reserve(std::size_t(64) * 32);
    for (int i = 0; i < 64 * 32; ++i)
        few.push_back(std::uint32_t(i % 256) * 0x010307u + std::uint32_t(i % 256 / 16));
    ASSERT_EQ(Colours(few), 256u);
    EXPECT_EQ(MeanError(folder.path() + "/few.gif", few, 64, 32), 0.0);
}

}  // namespace
