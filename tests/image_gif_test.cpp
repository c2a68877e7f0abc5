// Image::Load and LoadFromMemory of GIFs with the real media wrapper: LZW
// data whose table grows and is cleared, checked by SDL2_image's decoder
// first; the first frame on its logical screen (offsets, tables,
// transparency, interlace, edges); and a frame's extent held to the limit.
#include "display/image.h"
#include "tests/support/child_process.h"
#include "tests/support/image_encoders.h"
#include "tests/support/image_file_checks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_encoders;
using namespace image_file_checks;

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
    std::string table;
    expected.clear();
    for (int i = 0; i < 16; ++i) {
        table += char(i * 16);
        table += char(255 - i * 9);
        table += char(i * i);
    }
    for (unsigned char i : index)
        expected.push_back(0xFF000000u |
                           std::uint32_t(std::uint8_t(table[3 * std::size_t(i)])) << 16 |
                           std::uint32_t(std::uint8_t(table[3 * std::size_t(i) + 1])) << 8 |
                           std::uint8_t(table[3 * std::size_t(i) + 2]));
    std::vector<int> order;  // rows in the order they are stored
    if (interlaced) {
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = starts[p]; y < height; y += steps[p]) order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }

    const int minimum = 4, clear = 1 << minimum;
    std::map<std::pair<int, int>, int> dictionary;
    CodeBits packed;
    int width_ = minimum + 1, next = clear + 2;
    auto emit = [&](int code) { packed.Put(unsigned(code), width_); };
    emit(clear);
    int current = -1;
    for (int y : order)
        for (int x = 0; x < width; ++x) {
            const int k = index[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (current < 0) {
                current = k;
                continue;
            }
            const auto found = dictionary.find({current, k});
            if (found != dictionary.end()) {
                current = found->second;
                continue;
            }
            emit(current);
            if (next < 4096) {
                dictionary[{current, k}] = next++;
                if (next > (1 << width_) && width_ < 12) ++width_;
            } else {
                emit(clear);
                dictionary.clear();
                next = clear + 2;
                width_ = minimum + 1;
            }
            current = k;
        }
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
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(direct, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(direct);
        ASSERT_NE(argb, nullptr);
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

const std::string kGifLocal("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);
constexpr std::uint32_t kR = 0xFFFF0000u, kG = 0xFF00FF00u, kB = 0xFF0000FFu, kW = 0xFFFFFFFFu;

TEST_F(ImageFile, GifFirstFrameIsDrawnOnItsLogicalScreen)
{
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
    const std::vector<unsigned char> indices(std::size_t(kWidth) * 3, 1);  // green
    const std::string gif =
        GifOf(kWidth, 1, kGifTable, {{0, 0, kWidth, 3, false, indices, "", -1}});
    const ChildResult child = RunInChild([&] {
        for (int round = 0; round < 4; ++round) {
            Image image;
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

}  // namespace
