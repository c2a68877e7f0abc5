// Images and canvases: the image's own rules (empty sides, moves, copies),
// Region's cutting at any ints, and every primitive drawn into an image's
// region giving what the same call gives on a screen of that size, in every
// mode, each pixel of the Copy-mode set put once through the mode's formula
// and nothing else touched.
#include "display/image.h"
#include "display/raster.h"
#include "display/screen.h"
#include "tests/support/blend_reference.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using i64 = std::int64_t;

TEST(Image, SidesOfZeroOrLessAreEmptyAndEveryCallLeavesThemAlone)
{
    // Each pair has at least one side of zero or less. Pairs such as {0, 5} and {5, -1} also
    // require the positive side to read back as 0, so Width() and Height() cannot simply echo the
    // constructor's arguments.
    const int sides[][2] = {{0, 0},      {0, 5}, {5, 0}, {-1, 5}, {5, -1}, {INT_MIN, INT_MIN},
                            {INT_MIN, 3}};
    for (const auto& s : sides) {
        Image image(s[0], s[1]);
        EXPECT_TRUE(image.Empty());
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        EXPECT_EQ(image.Pixels(), nullptr);
        EXPECT_TRUE(image.Canvas().Empty());
        // Pixels() is null here, so these calls have to stop at the empty canvas. One that trusted
        // its own coordinates would write through the null pointer and end the test.
        Clear(image.Canvas(), colors::red);
        FillRect(image.Canvas(), 0, 0, 5, 5, colors::red);
        FillCircle(image.Canvas().With(DrawMode::Blend), 2, 2, 2, colors::red);
        EXPECT_EQ(GetPixel(image.Canvas(), 0, 0), Color(0));
        EXPECT_TRUE(image.Copy().Empty());
    }
}

TEST(Image, StartsTransparentAlignedAndMovesWithoutCopying)
{
    // 7 x 3 is 21 pixels, which is the count the zero check below walks.
    Image image(7, 3);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.Pixels()) % Image::kAlignment, 0u);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(image.Pixels()[i], Color(0));
    // The mark goes in the last pixel, index 6 + 2 * 7 = 20, so that the copy checked further down
    // must have brought over the whole last row to show it.
    SetPixel(image.Canvas(), 6, 2, colors::red);
    // The address is what tells a move from a copy: after each move below, the new owner must hold
    // this same pointer.
    Color* pixels = image.Pixels();

    Image moved(std::move(image));
    EXPECT_EQ(moved.Pixels(), pixels);
    EXPECT_EQ(moved.Width(), 7);
    EXPECT_TRUE(image.Empty());  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
    EXPECT_EQ(image.Width(), 0);

    // The target already owns 2 x 2 pixels, so this covers move assignment onto an image in use as
    // well as move construction.
    Image other(2, 2);
    other = std::move(moved);
    EXPECT_EQ(other.Pixels(), pixels);
    EXPECT_TRUE(moved.Empty());  // NOLINT(bugprone-use-after-move)
    // Going through a reference makes the next line a self-move without spelling it as one, a form
    // compilers warn about.
    Image& same = other;
    other = std::move(same);  // a self-move keeps the pixels
    EXPECT_EQ(other.Pixels(), pixels);

    Image copy = other.Copy();
    EXPECT_NE(copy.Pixels(), other.Pixels());
    EXPECT_EQ(GetPixel(copy.Canvas(), 6, 2), colors::red);
    SetPixel(copy.Canvas(), 6, 2, colors::blue);
    EXPECT_EQ(GetPixel(other.Canvas(), 6, 2), colors::red);  // the copy is its own
}

// Sides whose bytes do not fit the address space end the program with one
// line before any allocation: worked out in int, INT_MAX x INT_MAX would
// wrap to one pixel, and held to the pixel count instead of the bytes it
// would ask for memory that cannot exist (and say "out of memory").
TEST(Image, ASizeWhoseBytesOverflowEndsWithOneLine)
{
    // The second and third pairs sit just past the limit in bytes: INT_MAX * (2^30 + 1) is 2^61 +
    // 2^30 - 1 pixels, which fits in 64 bits, but at four bytes a pixel that becomes 2^63 + 2^32 -
    // 4, more than a signed 64-bit size can hold.
    const int sides[][2] = {{INT_MAX, INT_MAX}, {INT_MAX, (1 << 30) + 1}, {(1 << 30) + 1, INT_MAX}};
    for (const auto& s : sides) {
        // The constructor is expected to end its process, so it runs in a child, and the parent
        // checks how that child ended and what it wrote. The printf is reached only if the
        // constructor returns, and its text would then fail the comparison of the output.
        const ChildResult child = RunInChild([&] {
            const Image image(s[0], s[1]);
            std::printf("made %d x %d\n", image.Width(), image.Height());
        });
        EXPECT_TRUE(child.exited) << s[0] << " x " << s[1];
        EXPECT_EQ(child.status, 1) << s[0] << " x " << s[1];
        EXPECT_EQ(child.out, "Error in Image::Image : the image is too large\n")
            << s[0] << " x " << s[1];
    }
}

// The first four fields are the rectangle asked for, the last four the part of it expected to
// remain on the 10 x 8 canvas. When empty is set the last four are not read.
struct RegionCase {
    int x, y, w, h;
    bool empty;
    int left, top, width, height;
};

TEST(Canvas, RegionCutsToTheCanvasAtAnyInts)
{
    // Two of the cuts worked out: {-3, -2, 5, 4} covers columns -3 to 1 and rows -2 to 1, so 2 x 2
    // remains at the origin. {INT_MIN + 5, 0, INT_MAX, INT_MAX} has its right edge at INT_MIN + 5
    // + INT_MAX = 4, so four columns remain, while starting at INT_MIN the edge would be -1 and
    // nothing would be left.
    const RegionCase cases[] = {
        {0, 0, 10, 8, false, 0, 0, 10, 8},
        {2, 3, 4, 2, false, 2, 3, 4, 2},
        {-3, -2, 5, 4, false, 0, 0, 2, 2},
        {8, 6, 100, 100, false, 8, 6, 2, 2},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, 0, 0, 0, 0},
        {INT_MIN + 5, 0, INT_MAX, INT_MAX, false, 0, 0, 4, 8},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, true, 0, 0, 0, 0},
        {-1, -1, INT_MAX, INT_MAX, false, 0, 0, 10, 8},
        {5, 0, INT_MAX, 8, false, 5, 0, 5, 8},  // the right edge past INT_MAX
        {0, 3, 10, INT_MAX, false, 0, 3, 10, 5},
        {9, 7, INT_MAX, INT_MAX, false, 9, 7, 1, 1},
        {9, 7, 1, 1, false, 9, 7, 1, 1},
        {10, 0, 5, 5, true, 0, 0, 0, 0},
        {0, 8, 5, 5, true, 0, 0, 0, 0},
        {-5, 0, 5, 5, true, 0, 0, 0, 0},
        {2, 2, 0, 5, true, 0, 0, 0, 0},
        {2, 2, 5, -1, true, 0, 0, 0, 0},
        {2, 2, INT_MIN, INT_MIN, true, 0, 0, 0, 0},
    };
    Image image(10, 8);
    for (const RegionCase& c : cases) {
        // The mode is set before the cut, so the check on region.mode proves that Region hands it
        // on.
        const Canvas region = image.Canvas().With(DrawMode::Add).Region(c.x, c.y, c.w, c.h);
        const std::string what = std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                                 std::to_string(c.w) + ", " + std::to_string(c.h);
        EXPECT_EQ(region.mode, DrawMode::Add) << what;
        ASSERT_EQ(region.Empty(), c.empty) << what;
        if (c.empty) continue;
        // A region is a view into the same memory: it starts left + top * 10 pixels in, and its
        // stride stays the image's 10 however narrow the region is.
        EXPECT_EQ(region.pixels, image.Pixels() + c.left + std::ptrdiff_t(c.top) * 10) << what;
        EXPECT_EQ(region.width, c.width) << what;
        EXPECT_EQ(region.height, c.height) << what;
        EXPECT_EQ(region.stride, 10) << what;
    }
    // A region of a region is cut to the inner one.
    const Canvas inner = image.Canvas().Region(2, 2, 4, 4).Region(-1, 1, 10, 2);
    // The outer region covers columns and rows 2 to 5. Within it, columns -1 to 8 are cut to 0 to
    // 3 and rows 1 to 2 stay, so the result starts at image pixel (2, 3), which is 2 + 3 * 10 =
    // 32.
    EXPECT_EQ(inner.pixels, image.Pixels() + 32);
    EXPECT_EQ(inner.width, 4);
    EXPECT_EQ(inner.height, 2);
}

// One primitive call with its arguments, on any canvas.
using Draw = std::function<void(const Canvas&, Color)>;

// Picks one of eight primitives and fixes its arguments by value in the returned function, so the
// caller can repeat the identical call on several canvases with different colours. The text for
// failure messages comes back through name.
Draw RandomCall(std::mt19937& random, int w, int h, std::string& name)
{
    // Coordinates range well past the canvas on both sides: with a longer side of 24, reach is 51
    // and they run from -51 to 51.
    const int reach = 2 * std::max(w, h) + 3;
    std::uniform_int_distribution<int> c(-reach, reach);
    std::uniform_int_distribution<int> far(0, 9);
    // About one coordinate in ten is INT_MAX or INT_MIN, which puts overflow in the primitives'
    // arithmetic to the test alongside ordinary clipping.
    auto at = [&] { return far(random) == 0 ? (random() % 2 ? INT_MAX : INT_MIN) : c(random); };
    // The initializers of one declaration run from left to right, so a seed gives the same
    // arguments each time. As function arguments the order of these draws would be unspecified.
    const int a = at(), b = at(), d = at(), e = at(), f = at(), g = at();
    // Runs from -2 to reach - 3, so negative and zero radii occur. The remainder is taken
    // unsigned, before the conversion to int, to keep it from going negative.
    const int r = int(random() % std::uint32_t(reach)) - 2;
    const auto args = "(" + std::to_string(a) + ", " + std::to_string(b) + ", " +
                      std::to_string(d) + ", " + std::to_string(e) + ", " + std::to_string(f) +
                      ", " + std::to_string(g) + ", r " + std::to_string(r) + ")";
    switch (random() % 8) {
    case 0:
        name = "Clear";
        return [](const Canvas& t, Color k) { Clear(t, k); };
    case 1:
        name = "SetPixel" + args;
        // The remainder keeps the sign, giving -11 to 11, so many of these single pixels land on
        // the canvas. The name shows a and b as they were before this reduction: 50 in a message
        // is drawn at 2.
        return [=](const Canvas& t, Color k) { SetPixel(t, a % 12, b % 12, k); };
    case 2:
        name = "DrawRect" + args;
        return [=](const Canvas& t, Color k) { DrawRect(t, a, b, d, e, k); };
    case 3:
        name = "FillRect" + args;
        return [=](const Canvas& t, Color k) { FillRect(t, a, b, d, e, k); };
    case 4:
        name = "DrawLine" + args;
        return [=](const Canvas& t, Color k) { DrawLine(t, a, b, d, e, k); };
    case 5:
        name = "DrawCircle" + args;
        return [=](const Canvas& t, Color k) { DrawCircle(t, a % 20, b % 20, r, k); };
    case 6:
        name = "FillCircle" + args;
        return [=](const Canvas& t, Color k) { FillCircle(t, a % 20, b % 20, r, k); };
    default:
        name = "FillTriangle" + args;
        return [=](const Canvas& t, Color k) { FillTriangle(t, a, b, d, e, f, g, k); };
    }
}

// cppcheck-suppress constParameter ; drawing numbers changes the generator
Color RandomInk(std::mt19937& random)
{
    std::uint32_t word = std::uint32_t(random());
    // A quarter of the colours get alpha 0 and a quarter alpha 255, the two ends that purely
    // random words would seldom hit. The rest keep a random alpha.
    switch (random() % 4) {
    case 0:
        return Color(word & 0x00FFFFFFu);
    case 1:
        return Color(word | 0xFF000000u);
    default:
        return Color(word);
    }
}

TEST(Canvas, PrimitivesInRegionsMatchTheScreenInEveryMode)
{
    // The seed is fixed, so a failing round comes up again on the next run.
    std::mt19937 random(99);
    const Color marker(0x12345678u);
    const DrawMode modes[] = {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add};
    for (int round = 0; round < 6000; ++round) {
        const int w = int(random() % 24) + 1, h = int(random() % 24) + 1;
        const int ox = int(random() % 4), oy = int(random() % 4);
        std::string name;
        const Draw draw = RandomCall(random, w, h, name);
        std::vector<Color> paper(std::size_t(w * h));
        for (Color& p : paper) p = RandomInk(random);

        // The pixel set: the call in Copy mode with a marker on a blank screen.
        std::vector<Color> words(std::size_t(w * h), Color(0));
        // The global screen is pointed at this round's own vector, so the drawing lands in words
        // and can be read back from there.
        screen.width = w;
        screen.height = h;
        screen.pixels = words.data();
        draw(screen.Canvas(), marker);
        std::vector<bool> set(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) set[i] = words[i] == marker;

        for (DrawMode mode : modes) {
            const Color ink = RandomInk(random);
            // The assignment copies as many elements as words already holds, so its storage stays
            // put and screen.pixels remains valid. A paper of another size could move the buffer
            // away from under the screen.
            words = paper;
            draw(screen.Canvas().With(mode), ink);

            // The region has ox columns to its left and ox + 1 to its right, and likewise for
            // rows. Even at offset 0 the image is therefore wider than the region, and a primitive
            // that stepped rows by width instead of stride would go wrong visibly.
            Image image(w + 2 * ox + 1, h + 2 * oy + 1);
            // Each pixel gets a value of its own, so a neighbour that was overwritten, even with
            // another neighbour's value, is noticed.
            for (int i = 0; i < image.Width() * image.Height(); ++i)
                image.Pixels()[i] = Color(0xDEADBEEFu + std::uint32_t(i));
            const Canvas region = image.Canvas().Region(ox, oy, w, h).With(mode);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    region.Row(y)[x] = paper[std::size_t(x) + std::size_t(y) * std::size_t(w)];
            draw(region, ink);

            for (int y = 0; y < image.Height(); ++y)
                for (int x = 0; x < image.Width(); ++x) {
                    const Color got = image.Pixels()[x + y * image.Width()];
                    const int rx = x - ox, ry = y - oy;
                    const std::string where = name + " mode " + std::to_string(int(mode)) +
                                              " ink " + std::to_string(ink.argb) + " on " +
                                              std::to_string(w) + "x" + std::to_string(h) +
                                              " at (" + std::to_string(rx) + ", " +
                                              std::to_string(ry) + ")";
                    if (rx < 0 || ry < 0 || rx >= w || ry >= h) {
                        ASSERT_EQ(got, Color(0xDEADBEEFu + std::uint32_t(x + y * image.Width())))
                            << "a neighbour of the region was touched: " << where;
                        continue;
                    }
                    const std::size_t i = std::size_t(rx) + std::size_t(ry) * std::size_t(w);
                    // The formula is applied once to the paper's pixel, so a primitive that visits
                    // a pixel twice is caught wherever a second blend or add changes the result.
                    const Color want =
                        set[i] ? blend_reference::Put(mode, paper[i], ink) : paper[i];
                    ASSERT_EQ(words[i], want) << "screen: " << where;
                    ASSERT_EQ(got, want) << "region: " << where;
                }
        }
    }
    // The last round's vector is gone by now, so the screen must not keep pointing into it.
    screen.pixels = nullptr;
}

TEST(Canvas, GetPixelReadsTheRegionAndZeroOffIt)
{
    Image image(6, 6);
    // The low bits hold the pixel's index and the top byte is 0xFF, so no pixel of the image, not
    // even the first, can be mistaken for the 0 that stands for a read off the region.
    for (int i = 0; i < 36; ++i) image.Pixels()[i] = Color(0xFF000000u + std::uint32_t(i));
    const Canvas region = image.Canvas().Region(2, 1, 3, 3);
    // Region pixel (0, 0) is image pixel (2, 1), index 2 + 1 * 6 = 8. Likewise (2, 2) is image
    // pixel (4, 3), index 22.
    EXPECT_EQ(GetPixel(region, 0, 0), Color(0xFF000008u));
    EXPECT_EQ(GetPixel(region, 2, 2), Color(0xFF000000u + 4 + 3 * 6));
    // The first four points lie one step off each side of the region but still inside the image:
    // (3, 0) would be image pixel (5, 1). Bounds taken from the image instead of the region would
    // return its nonzero colour.
    for (const auto& p : {std::pair<int, int>{-1, 0}, {3, 0}, {0, 3}, {0, -1}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(GetPixel(region, p.first, p.second), Color(0)) << p.first << ", " << p.second;
}

}  // namespace
