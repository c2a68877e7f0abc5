// The blend formula and its run loops against the reference in
// tests/support/blend_reference.h: every (s, d, a) in every channel, on whichever loops this run
// uses. ctest runs this once per loop: as the processor picks, and with
// BC_BLEND=plain, =sse2 and =avx2.
#include "display/blend.h"
#include "tests/support/blend_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using u32 = std::uint32_t;

using blend_reference::Ch;
// The destination comes first here, as in Blend and Add, so the tests can pass the same argument
// order to both sides of a comparison.
Color RefBlendColor(Color d, Color s) { return blend_reference::Blend(d, s); }
Color RefAddColor(Color d, Color s) { return blend_reference::Add(d, s); }
Color RefTint(Color c, Color t) { return blend_reference::Tint(c, t); }

// Three colour channels that each run through all 256 values of i, in
// different orders, so that one row of 256 pixels covers every value in
// every channel.
Color Spread(u32 alpha, u32 i)
{
    // The mask wraps blue round: i = 0 gives (0, 255, 85), and i = 200 gives (200, 55, 29), since
    // 285 & 0xFF is 29. Because the channels run in different orders, a loop that swaps two of
    // them shows up in the comparison.
    return Color(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t((i + 85) & 0xFF),
                 std::uint8_t(alpha));
}

// The other tests compare only pixels, so a run meant for one loop that fell back to another would
// still pass them. This check ties the run to the loop it names.
TEST(BlendLoops, RunTheLoopThisRunAskedFor)
{
    const char* forced = std::getenv("BC_BLEND");
    const std::string path = BlendPath();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const bool avx2 = __builtin_cpu_supports("avx2");
    // SSE2 belongs to the x86-64 baseline, so it needs no processor check and is the fallback when
    // AVX2 is missing.
    const std::string best = avx2 ? "avx2" : "sse2";
    if (forced == nullptr) {
        EXPECT_EQ(path, best);
        return;
    }
    // A std::string must not be built from a null pointer, so the unset case has to return before
    // this.
    const std::string asked = forced;
    // Forcing AVX2 on a processor without it is a skip, not a failure; plain and sse2 go on to the
    // comparison at the end.
    if (asked == "avx2" && !avx2) GTEST_SKIP() << "this processor has no AVX2";
#else
    if (forced == nullptr) {
        EXPECT_EQ(path, "plain");
        return;
    }
    const std::string asked = forced;
    if (asked != "plain") GTEST_SKIP() << "only plain loops on this architecture";
#endif
    EXPECT_EQ(path, asked);
}

// All 2^24 (s, d, a) in each colour channel and all (a, d_a) in alpha,
// through the one-colour span and the row of sources.
TEST(BlendLoops, EverySourceDestinationAndAlphaGivesTheFormula)
{
    std::vector<Color> row(256), src(256);
    for (u32 a = 0; a < 256; ++a) {
        // In the row half d is the destination's value; in the span half the same counter supplies
        // the source colour.
        for (u32 d = 0; d < 256; ++d) {
            // Row: destination d in every pixel, sources through all values.
            for (u32 i = 0; i < 256; ++i) src[i] = Spread(a, i);
            for (int add = 0; add < 2; ++add) {
                // The loops write in place, so the row has to be refilled before each of the two
                // passes. Spread(d, d) also makes d the destination's alpha, which pairs every a
                // with every destination alpha.
                std::fill(row.begin(), row.end(), Spread(d, d));
                (add ? AddRow : BlendRow)(row.data(), src.data(), 256);
                for (u32 i = 0; i < 256; ++i) {
                    // The expected value starts from Spread(d, d) again, because row[i] already
                    // holds the result.
                    const Color want = add ? RefAddColor(Spread(d, d), src[i])
                                           : RefBlendColor(Spread(d, d), src[i]);
                    if (row[i] != want)
                        FAIL() << (add ? "AddRow" : "BlendRow") << " a " << a << " d " << d << " s "
                               << i << ": " << std::hex << row[i].argb << " want " << want.argb;
                }
            }
            // Span: the colour Spread(a, d), destinations through all values.
            for (int add = 0; add < 2; ++add) {
                // The roles are reversed here: i runs through the destination's colours and its
                // alpha, while one source colour serves the whole span.
                for (u32 i = 0; i < 256; ++i) row[i] = Spread(i, i);
                (add ? AddSpan : BlendSpan)(row.data(), 256, Spread(a, d));
                for (u32 i = 0; i < 256; ++i) {
                    const Color want = add ? RefAddColor(Spread(i, i), Spread(a, d))
                                           : RefBlendColor(Spread(i, i), Spread(a, d));
                    if (row[i] != want)
                        FAIL() << (add ? "AddSpan" : "BlendSpan") << " a " << a << " s " << d
                               << " d " << i << ": " << std::hex << row[i].argb << " want "
                               << want.argb;
                }
            }
        }
    }
}

// The formula itself, one pixel at a time (what Put and the tails use).
TEST(BlendFormula, EveryChannelValueMatchesTheReference)
{
    for (u32 a = 0; a < 256; ++a)
        for (u32 d = 0; d < 256; ++d)
            for (u32 s = 0; s < 256; ++s) {
                // The destination's alpha follows d as well, so the alpha channel meets every pair
                // (a, d) along with the colours.
                const Color src = Spread(a, s), dst = Spread(d, d);
                ASSERT_EQ(Blend(dst, src), RefBlendColor(dst, src)) << a << " " << d << " " << s;
                ASSERT_EQ(Add(dst, src), RefAddColor(dst, src)) << a << " " << d << " " << s;
            }
}

struct Corner {
    const char* what;
    // All four are 0xAARRGGBB words; blend and add are the expected results. In "half over half" a
    // is 128: Blend takes red from 255 to 127 (0x7F) and blue from 0 to 128 (0x80), with alpha 192
    // (0xC0). Add keeps red at 255 and gives the same blue and alpha.
    u32 d, s, blend, add;
};

// Where other blenders go wrong: no change at a = 0, a copy at a = 255, an
// opaque destination kept opaque, a transparent one taking the source's
// alpha, halves rounded up.
const Corner kCorners[] = {
    {"a = 0 changes nothing", 0xFF102030, 0x00FFFFFF, 0xFF102030, 0xFF102030},
    {"a = 0 over transparent", 0x00ABCDEF, 0x00123456, 0x00ABCDEF, 0x00ABCDEF},
    {"a = 255 copies", 0x80102030, 0xFF405060, 0xFF405060, 0xFF507090},
    {"opaque stays opaque", 0xFF000000, 0x80FFFFFF, 0xFF808080, 0xFF808080},
    {"opaque stays opaque, a = 1", 0xFFFFFFFF, 0x01000000, 0xFFFEFEFE, 0xFFFFFFFF},
    {"opaque stays opaque, a = 254", 0xFF000000, 0xFEFFFFFF, 0xFFFEFEFE, 0xFFFEFEFE},
    {"transparent takes the source's alpha", 0x00000000, 0x80FFFFFF, 0x80808080, 0x80808080},
    {"transparent white under half black", 0x00FFFFFF, 0x80000000, 0x807F7F7F, 0x80FFFFFF},
    {"Add saturates", 0xFFF0F0F0, 0xFF808080, 0xFF808080, 0xFFFFFFFF},
    {"half over half", 0x80FF0000, 0x800000FF, 0xC07F0080, 0xC0FF0080},
};

TEST(BlendFormula, CornerCases)
{
    for (const Corner& c : kCorners) {
        const Color d(c.d), s(c.s);
        EXPECT_EQ(Blend(d, s).argb, RefBlendColor(d, s).argb) << c.what;
        EXPECT_EQ(Add(d, s).argb, RefAddColor(d, s).argb) << c.what;
        // The literal words from the table catch a mistake that the formula and the reference
        // might share.
        EXPECT_EQ(Blend(d, s).argb, c.blend) << c.what << std::hex << ": " << Blend(d, s).argb;
        EXPECT_EQ(Add(d, s).argb, c.add) << c.what << std::hex << ": " << Add(d, s).argb;
        // And through the loops, at lengths with and without a vector body.
        for (std::ptrdiff_t n : {1, 4, 8, 13}) {
            // An SSE2 register holds 4 pixels and an AVX2 register 8, so 1 leaves only a tail, 4
            // and 8 fill whole registers, and 13 needs both.
            std::vector<Color> row(std::size_t(n), d), src(std::size_t(n), s);
            BlendRow(row.data(), src.data(), n);
            // The last pixel is the one a tail would write at length 13; the span checks look at
            // the first pixel instead.
            EXPECT_EQ(row.back(), Blend(d, s)) << c.what << ", BlendRow of " << n;
            // Without the refill the next call would blend over the previous result and no longer
            // match a single Blend.
            std::fill(row.begin(), row.end(), d);
            BlendSpan(row.data(), n, s);
            EXPECT_EQ(row.front(), Blend(d, s)) << c.what << ", BlendSpan of " << n;
            std::fill(row.begin(), row.end(), d);
            AddRow(row.data(), src.data(), n);
            EXPECT_EQ(row.back(), Add(d, s)) << c.what << ", AddRow of " << n;
            std::fill(row.begin(), row.end(), d);
            AddSpan(row.data(), n, s);
            EXPECT_EQ(row.front(), Add(d, s)) << c.what << ", AddSpan of " << n;
        }
    }
}

TEST(BlendFormula, OpaqueDestinationStaysOpaqueForEverySourceAlpha)
{
    for (u32 a = 0; a < 256; ++a)
        for (u32 v = 0; v < 256; v += 5) {
            // The step of 5 still reaches both ends, 0 and 255, in the colour channels.
            const Color s = Spread(a, v);
            EXPECT_EQ(Blend(Color(0xFF336699u), s).Alpha(), 255) << a;
            EXPECT_EQ(Add(Color(0xFF336699u), s).Alpha(), 255) << a;
        }
}

TEST(Tint, EveryChannelAndTintValue)
{
    std::vector<Color> row(256), src(256);
    for (u32 t = 0; t < 256; ++t) {
        const Color tint = Spread(t, t);
        // Alpha runs opposite to red, and with t going through all 256 values each channel meets
        // every pair of source and tint value.
        for (u32 i = 0; i < 256; ++i) src[i] = Spread(255 - i, i);
        TintRow(row.data(), src.data(), 256, tint);
        for (u32 i = 0; i < 256; ++i) {
            ASSERT_EQ(Tint(src[i], tint), RefTint(src[i], tint)) << t << " " << i;
            ASSERT_EQ(row[i], RefTint(src[i], tint)) << "TintRow " << t << " " << i;
        }
    }
    // White is the neutral tint: colour and alpha both come through unchanged. The check below is
    // the converse, where an opaque white source becomes the tint itself.
    for (u32 i = 0; i < 256; ++i) EXPECT_EQ(Tint(Spread(i, i), colors::white), Spread(i, i));
    EXPECT_EQ(Tint(Color(0xFFFFFFFFu), Color(0x80402010u)).argb, 0x80402010u);
}

// Every loop at every length and start offset writes exactly its pixels,
// each with the formula's result; sources are random words.
TEST(BlendLoops, EveryLengthAndOffsetWritesExactlyItsPixels)
{
    std::mt19937 random(7);
    const Color guard(0xDEADBEEFu);
    std::vector<Color> dst(96), src(96), before;
    const Color tint(0xC080FF40u);
    // Each loop, run on `count` pixels from `first` (its sources at `from`,
    // its one colour `one`), and the formula a pixel d of it, whose source
    // is s, must come to.
    struct Loop {
        void (*run)(Color* first, const Color* from, std::ptrdiff_t count, Color one, Color tint);
        Color (*want)(Color d, Color s, Color one, Color tint);
    };
    const Loop loops[] = {
        {[](Color* first, const Color*, std::ptrdiff_t count, Color one, Color) {
             BlendSpan(first, count, one);
         },
         [](Color d, Color, Color one, Color) { return RefBlendColor(d, one); }},
        {[](Color* first, const Color*, std::ptrdiff_t count, Color one, Color) {
             AddSpan(first, count, one);
         },
         [](Color d, Color, Color one, Color) { return RefAddColor(d, one); }},
        {[](Color* first, const Color* from, std::ptrdiff_t count, Color, Color) {
             BlendRow(first, from, count);
         },
         [](Color d, Color s, Color, Color) { return RefBlendColor(d, s); }},
        {[](Color* first, const Color* from, std::ptrdiff_t count, Color, Color) {
             AddRow(first, from, count);
         },
         [](Color d, Color s, Color, Color) { return RefAddColor(d, s); }},
        {[](Color* first, const Color* from, std::ptrdiff_t count, Color, Color) {
             MaskRow(first, from, count);
         },
         [](Color d, Color s, Color, Color) { return s.Alpha() != 0 ? s : d; }},
        {[](Color* first, const Color* from, std::ptrdiff_t count, Color, Color tint) {
             TintRow(first, from, count, tint);
         },
         [](Color, Color s, Color, Color tint) { return RefTint(s, tint); }},
        {[](Color* first, const Color*, std::ptrdiff_t count, Color, Color tint) {
             TintRow(first, first, count, tint);  // in place
         },
         [](Color d, Color, Color, Color tint) { return RefTint(d, tint); }},
    };
    for (std::ptrdiff_t offset = 0; offset < 9; ++offset)
        for (std::ptrdiff_t count = -1; count < 60; ++count)
            for (int loop = 0; loop < 7; ++loop) {
                for (std::size_t i = 0; i < dst.size(); ++i) {
                    dst[i] = Color(u32(random()));
                    src[i] = Color(u32(random()));
                    if (i % 3 == 0) src[i].argb &= 0x00FFFFFF;  // alpha 0 for the mask
                }
                Color* first = dst.data() + 16 + offset;
                const Color* from = src.data() + 16;
                const Color one = src[20];
                dst[std::size_t(15 + offset)] = guard;
                before = dst;
                loops[loop].run(first, from, count, one, tint);
                for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(dst.size()); ++i) {
                    const std::ptrdiff_t k = i - 16 - offset;
                    const Color d = before[std::size_t(i)];
                    Color want = d;
                    if (k >= 0 && k < count) {
                        const Color s = from[k];
                        want = loops[loop].want(d, s, one, tint);
                    }
                    ASSERT_EQ(dst[std::size_t(i)], want) << "loop " << loop << ", offset " << offset
                                                         << ", count " << count << ", pixel " << i;
                }
            }
}

}  // namespace
