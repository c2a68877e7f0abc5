// Blit against a plain per-pixel reference: random and extreme positions and
// scales, every mode, flips and tints, into regions of images with a guard
// band around them, and blits of an image onto itself.
#include "display/blit.h"
#include "display/image.h"
#include "tests/support/blend_reference.h"
#include "tests/support/random_picks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using i64 = std::int64_t;

// Most of these tests compare Blit with a slow reference. A seeded generator fills the images and
// picks position, scale, flips, tint and mode. Reference then draws into a copy of the picture
// while Blit draws into the picture itself, and the two must agree word for word. The copy has to
// be taken before Blit runs, and the source's pixels are read out before either side writes. The
// last two tests use fixed cases instead: calls that must leave the picture alone, and scales near
// the top of int.
const DrawMode kModes[] = {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add};
// Kept in the order of kModes, because one drawn index selects from both arrays.
const char* const kModeNames[] = {"Copy", "Mask", "Blend", "Add"};

// Random words with every fourth alpha 0 and every fourth 255, so that Mask
// and the fast cases of Blend are met.
// cppcheck-suppress constParameter ; drawing numbers changes the generator
void Scribble(Color* pixels, i64 count, std::mt19937& random)
{
    for (i64 i = 0; i < count; ++i) {
        std::uint32_t word = std::uint32_t(random());
        // Both tests read the low two bits and both masks change only the top byte, so one word
        // never gets both treatments: 0x12345678 becomes 0x00345678, and 0x12345679 becomes
        // 0xFF345679.
        if (word % 4 == 0) word &= 0x00FFFFFFu;
        if (word % 4 == 1) word |= 0xFF000000u;
        pixels[i] = Color(word);
    }
}

// The blit's definition, pixel by pixel over the target, in 64 bits.
// `source` holds the source's pixels, read before anything was written.
void Reference(const Canvas& target, i64 x, i64 y, const std::vector<Color>& source, i64 sw, i64 sh,
               const BlitOptions& o)
{
    // Nothing is drawn below scale 1, and returning here also keeps the divisions below from
    // dividing by zero.
    if (o.scale < 1) return;
    for (i64 ty = 0; ty < target.height; ++ty)
        for (i64 tx = 0; tx < target.width; ++tx) {
            // The difference can exceed int: tx = 0 with x = INT_MIN gives 2147483648.
            const i64 dx = tx - x, dy = ty - y;
            // The signs are tested before dividing because division truncates toward zero: dx = -1
            // at scale 3 would give column 0 and smear the source over its left edge.
            if (dx < 0 || dy < 0 || dx / o.scale >= sw || dy / o.scale >= sh) continue;
            i64 u = dx / o.scale, v = dy / o.scale;
            // The flip mirrors the source index, not the target position, so the covered rectangle
            // stays the same. With sw = 4, u = 0 reads column 3.
            if (o.flipX) u = sw - 1 - u;
            if (o.flipY) v = sh - 1 - v;
            // The source vector is packed, so its rows step by sw, while the target's rows step by
            // its stride. The tint is applied before the mode combines the pixels.
            const Color s = blend_reference::Tint(source[std::size_t(u + v * sw)], o.tint);
            Color& d = target.pixels[tx + ty * target.stride];
            d = blend_reference::Put(target.mode, d, s);
        }
}

std::vector<Color> Pixels(const Canvas& c)
{
    // Rows are copied one at a time without the gap between width and stride, so canvases with
    // different strides compare directly and later writes to the canvas don't reach the result.
    std::vector<Color> out;
    for (int y = 0; y < c.height; ++y) out.insert(out.end(), c.Row(y), c.Row(y) + c.width);
    return out;
}

std::string Describe(int mode, i64 x, i64 y, const BlitOptions& o, const Canvas& t, const Canvas& s)
{
    return std::string(kModeNames[mode]) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
           ") scale " + std::to_string(o.scale) + (o.flipX ? " flipX" : "") +
           (o.flipY ? " flipY" : "") + " tint " + std::to_string(o.tint.argb) + ", target " +
           std::to_string(t.width) + "x" + std::to_string(t.height) + ", source " +
           std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Positions near the target, far off it and at the ends of int.
int Position(std::mt19937& random, int size)
{
    // Combined with the huge scales, some of these bring a later source pixel into view: at x =
    // -(1 << 30) - 7 and scale 1 << 30, target column 0 falls in source column 1.
    static const int kFar[] = {INT_MIN,    INT_MIN + 1, INT_MAX,        INT_MAX - 1,
                               -(1 << 30), 1 << 30,     -(1 << 30) - 7, (1 << 30) + 3};
    switch (Pick(random, 0, 5)) {
    case 0:
        return kFar[Pick(random, 0, 7)];
    case 1:
        // Far enough left that only a scaled source may reach the target: at size 10 and x = -30,
        // ten columns at scale 4 end exactly at column 9.
        return Pick(random, -3 * size, -1);
    default:
        return Pick(random, -size - 2, size + 2);
    }
}

int Scale(std::mt19937& random)
{
    // The draw below must cover exactly these twelve entries. Scale 1 is listed three times to
    // come up more often, and the last three must draw nothing.
    static const int kScales[] = {1, 1, 1, 2, 3, 4, 7, 1 << 30, INT_MAX, 0, -1, INT_MIN};
    return kScales[Pick(random, 0, 11)];
}

// A target with a guard band: the blit goes into a region of a larger
// image, whose other pixels must keep their words.
TEST(Blit, MatchesTheReferenceAtAnyPositionScaleFlipTintAndMode)
{
    std::mt19937 random(11);
    for (int round = 0; round < 40000; ++round) {
        const int tw = Pick(random, 1, 40), th = Pick(random, 1, 40);
        const int sw = Pick(random, 1, 40), sh = Pick(random, 1, 40);
        Image picture(tw + 6, th + 6), sprite(sw, sh);
        Scribble(picture.Pixels(), i64(tw + 6) * (th + 6), random);
        Scribble(sprite.Pixels(), i64(sw) * sh, random);
        const int mode = Pick(random, 0, 3);
        const Canvas target = picture.Canvas().Region(3, 3, tw, th).With(kModes[mode]);
        BlitOptions o;
        o.flipX = Pick(random, 0, 1) != 0;
        o.flipY = Pick(random, 0, 1) != 0;
        o.scale = Scale(random);
        o.tint = TintOf(random, 2);
        const int x = Position(random, tw), y = Position(random, th);

        Image expected = picture.Copy();
        const Canvas expectedTarget = expected.Canvas().Region(3, 3, tw, th).With(kModes[mode]);
        Reference(expectedTarget, x, y, Pixels(sprite.Canvas()), sw, sh, o);
        Blit(target, x, y, sprite.Canvas(), o);
        const auto got = Pixels(picture.Canvas()), want = Pixels(expected.Canvas());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i])
                << Describe(mode, x, y, o, target, sprite.Canvas()) << ": pixel ("
                << i % std::size_t(tw + 6) << ", " << i / std::size_t(tw + 6) << ") of the image";
    }
}

// Rows wider than the loops' chunk, and a source that is a region too.
TEST(Blit, WideRowsAndRegionSources)
{
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        const int tw = Pick(random, 200, 700), th = Pick(random, 1, 4);
        Image picture(tw, th), sheet(800, 6);
        Scribble(picture.Pixels(), i64(tw) * th, random);
        Scribble(sheet.Pixels(), i64(800) * 6, random);
        const Canvas cell = sheet.Canvas().Region(Pick(random, -5, 20), 1, Pick(random, 1, 790), 4);
        const int mode = Pick(random, 0, 3);
        BlitOptions o;
        o.flipX = Pick(random, 0, 1) != 0;
        o.scale = Pick(random, 1, 3);
        o.tint = TintOf(random, 2);
        const int x = Pick(random, -300, tw), y = Pick(random, -2, 1);
        Image expected = picture.Copy();
        Reference(expected.Canvas().With(kModes[mode]), x, y, Pixels(cell), cell.width, cell.height,
                  o);
        Blit(picture.Canvas().With(kModes[mode]), x, y, cell, o);
        ASSERT_EQ(Pixels(picture.Canvas()), Pixels(expected.Canvas()))
            << Describe(mode, x, y, o, picture.Canvas(), cell);
    }
}

// Parts of one image blitted onto parts of the same image: the result is the
// blit of a copy of the source taken first.
TEST(Blit, OntoItselfReadsTheSourceFirst)
{
    std::mt19937 random(3);
    for (int round = 0; round < 60000; ++round) {
        const int w = Pick(random, 1, 30), h = Pick(random, 1, 30);
        Image picture(w, h);
        Scribble(picture.Pixels(), i64(w) * h, random);
        const Canvas whole = picture.Canvas();
        const Canvas source = round % 5 == 0
                                  ? whole
                                  : whole.Region(Pick(random, -2, w), Pick(random, -2, h),
                                                 Pick(random, 1, w + 2), Pick(random, 1, h + 2));
        // A rectangle may miss the image altogether, such as one column wide at -2, and then there
        // is nothing to compare.
        if (source.Empty()) continue;
        const int mode = Pick(random, 0, 3);
        const Canvas target =
            (round % 3 == 0 ? whole
                            : whole.Region(Pick(random, -2, w), Pick(random, -2, h),
                                           Pick(random, 1, w + 2), Pick(random, 1, h + 2)))
                .With(kModes[mode]);
        BlitOptions o;
        o.flipX = Pick(random, 0, 1) != 0;
        o.flipY = Pick(random, 0, 1) != 0;
        o.scale = Pick(random, 0, 3) == 0 ? Pick(random, 2, 5) : 1;
        o.tint = Pick(random, 0, 3) == 0 ? Color(std::uint32_t(random())) : Color(0xFFFFFFFFu);
        const int x = Pick(random, -w / 2 - 2, w), y = Pick(random, -h / 2 - 2, h);

        Image expected = picture.Copy();
        // The same region inside the copy, found by its offset from the first pixel: in a picture
        // 10 wide, a region at (2, 3) starts at offset 32. An empty target is passed on without
        // any pointer arithmetic.
        const Canvas expectedTarget =
            target.Empty() ? target
                           : Canvas{expected.Pixels() + (target.pixels - picture.Pixels()),
                                    target.width, target.height, target.stride, target.mode};
        // Pixels(source) is taken here, before Blit overwrites the picture that source looks into.
        // Moved after the Blit, it would read changed pixels.
        if (!target.Empty())
            Reference(expectedTarget, x, y, Pixels(source), source.width, source.height, o);
        Blit(target, x, y, source, o);
        ASSERT_EQ(Pixels(picture.Canvas()), Pixels(expected.Canvas()))
            << Describe(mode, x, y, o, target, source) << ", source at "
            << source.pixels - picture.Pixels() << ", target at "
            << (target.Empty() ? -1 : target.pixels - picture.Pixels());
    }
}

struct Case {
    const char* what;
    int x, y;
    BlitOptions options;
};

// Calls that must not write a pixel, nor touch the source.
TEST(Blit, WhatDrawsNothing)
{
    // The edges are exact: four columns at x = -4 end at column -1, and four columns at scale 1 <<
    // 29 span 2^31, so from INT_MIN they also end at -1.
    const Case cases[] = {
        {"scale 0", 0, 0, {false, false, 0, Color(0xFFFFFFFFu)}},
        {"scale -1", 0, 0, {false, false, -1, Color(0xFFFFFFFFu)}},
        {"scale INT_MIN", 0, 0, {false, false, INT_MIN, Color(0xFFFFFFFFu)}},
        {"left of the target", -4, 0, {}},
        {"above it", 0, -4, {}},
        {"past its right edge", 8, 0, {}},
        {"past its bottom", 0, 8, {}},
        {"at INT_MAX", INT_MAX, INT_MAX, {}},
        {"ending just left of it", INT_MIN, 0, {false, false, 1 << 29, Color(0xFFFFFFFFu)}},
    };
    Image picture(8, 8), sprite(4, 4);
    // Every word is nonzero, so a pixel copied by mistake can't pass for the untouched 0.
    for (int i = 0; i < 16; ++i) sprite.Pixels()[i] = Color(0xFF000000u + std::uint32_t(i));
    for (const Case& c : cases)
        for (DrawMode mode : kModes) {
            Blit(picture.Canvas().With(mode), c.x, c.y, sprite.Canvas(), c.options);
            for (int i = 0; i < 64; ++i) ASSERT_EQ(picture.Pixels()[i], Color(0)) << c.what;
        }
    // A transparent tint leaves every non-Copy mode alone, and Copy stores alpha 0.
    BlitOptions clear;
    clear.tint = Color(0x00FFFFFFu);
    picture.Pixels()[0] = Color(0xFF123456u);
    for (DrawMode mode : {DrawMode::Mask, DrawMode::Blend, DrawMode::Add}) {
        Blit(picture.Canvas().With(mode), 0, 0, sprite.Canvas(), clear);
        EXPECT_EQ(picture.Pixels()[0], Color(0xFF123456u));
    }
    Blit(picture.Canvas(), 0, 0, sprite.Canvas(), clear);
    // The tint's alpha of 0 clears the alpha and its full colour channels keep the colour, so
    // 0xFF000001 is stored as 0x00000001 in the next pixel.
    EXPECT_EQ(picture.Pixels()[0], Color(0x00000000u));
    EXPECT_EQ(picture.Pixels()[1], Color(0x00000001u));
    // Empty canvases on either side.
    Blit(Canvas{}, 0, 0, sprite.Canvas());
    // Nothing is checked after these calls; they only have to return.
    Blit(picture.Canvas(), 0, 0, Canvas{});
    Blit(picture.Canvas(), 0, 0, Image(0, 5).Canvas());
}

// A huge scale: the one visible block of the corner pixel.
TEST(Blit, HugeScaleFillsWithTheCornerPixel)
{
    Image picture(5, 5), sprite(2, 2);
    sprite.Pixels()[0] = Color(0xFF0000FFu);
    sprite.Pixels()[3] = Color(0xFFFF0000u);
    // The first block ends at column 5, just past the picture, so pixel 0 fills it all. The full
    // scaled width, 2^31, doesn't fit in int.
    Blit(picture.Canvas(), -(1 << 30) + 5, -(1 << 30) + 5, sprite.Canvas(),
         {false, false, 1 << 30, Color(0xFFFFFFFFu)});
    for (int i = 0; i < 25; ++i) ASSERT_EQ(picture.Pixels()[i], Color(0xFF0000FFu)) << i;
    // The first block ends before column 10 and so covers the picture. Both flips turn (0, 0) into
    // (1, 1), which is pixel 3.
    Blit(picture.Canvas(), -INT_MAX + 10, 0, sprite.Canvas(),
         {true, true, INT_MAX, Color(0xFFFFFFFFu)});
    for (int i = 0; i < 25; ++i) ASSERT_EQ(picture.Pixels()[i], Color(0xFFFF0000u)) << i;
}

}  // namespace
