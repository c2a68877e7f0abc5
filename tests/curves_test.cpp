// Ellipses, rings and thick rectangles: small cases as pixel lists, random
// cases against the per-pixel models of tests/support/curve_models.h (each
// pixel counted through Add, the guard band untouched), the outline's
// properties for every pair of radii up to 120, the circle's sets for rx ==
// ry, rings that tile, and extreme arguments. Links the drawing library
// alone.
#include "display/ellipse.h"
#include "display/raster.h"
#include "tests/support/curve_models.h"
#include "tests/support/raster_reference.h"
#include "tests/support/small_canvases.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace curve_models;
using Pixel = std::pair<int, int>;

// A pixel drawn twice lands in the set once, so this shows which pixels were touched but not how
// often. The tests that use it for shape therefore also call Mismatch, which works on the counts.
std::set<Pixel> Inked(const Counted& c)
{
    std::set<Pixel> set;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.Count(x, y) != 0) set.insert({x, y});
    return set;
}

TEST(Ellipses, SmallCasesAsPixelLists)
{
    // A negative radius on either axis draws nothing, while a radius of 0 flattens the ellipse to
    // a line and two zeros leave the centre pixel. For rx 2, ry 1 the outline has 4..6 on rows 4
    // and 6 but only 3 and 7 on row 5, 8 pixels; filling adds 4..6 on row 5, making 11.
    const struct {
        int rx, ry;
        bool filled;
        std::set<Pixel> pixels;  // around the centre (5, 5)
    } cases[] = {
        {-1, 3, false, {}},
        {3, -1, true, {}},
        {INT_MIN, INT_MIN, true, {}},
        {0, 0, false, {{5, 5}}},
        {0, 0, true, {{5, 5}}},
        {3, 0, false, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}}},
        {0, 2, true, {{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}}},
        {2, 1, false, {{4, 4}, {5, 4}, {6, 4}, {3, 5}, {7, 5}, {4, 6}, {5, 6}, {6, 6}}},
        {2,
         1,
         true,
         {{4, 4}, {5, 4}, {6, 4}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {4, 6}, {5, 6}, {6, 6}}},
        {1, 2, false, {{4, 4}, {4, 5}, {4, 6}, {5, 3}, {5, 7}, {6, 4}, {6, 5}, {6, 6}}},
    };
    for (const auto& c : cases) {
        Counted canvas(11, 11);
        if (c.filled)
            FillEllipse(canvas.View(), 5, 5, c.rx, c.ry, kCount);
        else
            DrawEllipse(canvas.View(), 5, 5, c.rx, c.ry, kCount);
        // The set comes first because a failure then prints both pixel lists; the count check
        // after it also catches a pixel of the right shape that was added twice.
        EXPECT_EQ(Inked(canvas), c.pixels) << (c.filled ? "Fill" : "Draw") << c.rx << ", " << c.ry;
        EXPECT_EQ(Mismatch(canvas, [&](i64 x, i64 y) { return c.pixels.count({x, y}) == 1; }), "");
    }
}

// Random ellipses, rings and thick rectangles in and around small canvases,
// in all four modes' counting canvas: each model pixel once, nothing else.
TEST(Ellipses, RandomCasesMatchTheModelsCutToTheCanvas)
{
    // The fixed seed makes a failing case come back on the next run with the same standard
    // library; the distributions' mapping from the generator's numbers is left to each library.
    std::mt19937 random(23);
    ForSmallCanvases({{1, 1}, {1, 9}, {9, 1}, {7, 7}, {23, 13}, {40, 40}}, [&](int w, int h,
                                                                               int reach) {
        // The ranges reach past the useful values on purpose. With a reach of 10 on a 7 x 7
        // canvas, centres run from -10 to 17, so shapes hang over any side; radii run from -2 to
        // 20 and widths from -1 to 7, which takes in negative radii, widths of 0 or less, and
        // rings thicker than their radius.
        std::uniform_int_distribution<int> centre(-reach, reach + std::max(w, h)),
            radius(-2, 2 * reach), width(-1, reach / 2 + 2);
        Counted canvas(w, h);
        for (int i = 0; i < 2000; ++i) {
            const int cx = centre(random), cy = centre(random);
            // Every fourth case has equal radii, which independent draws would seldom give. Those
            // cases take one number fewer from the generator, so changing the 4 changes all the
            // cases after the first one affected.
            const int rx = radius(random), ry = i % 4 == 0 ? rx : radius(random), t = width(random);
            const std::string call = "(" + std::to_string(cx) + ", " + std::to_string(cy) + ", " +
                                     std::to_string(rx) + ", " + std::to_string(ry) + ", " +
                                     std::to_string(t) + ") on " + std::to_string(w) + "x" +
                                     std::to_string(h);
            // The pixels `draw` counts on the cleared canvas against `has`.
            const auto mismatch = [&](auto draw, auto has) {
                // The canvas is shared by all the cases and kCount adds to what is there, so
                // without the reset the previous shape's counts would be read as part of this one.
                canvas.Reset();
                draw(canvas.View());
                return Mismatch(canvas, has);
            };
            // The models take offsets from the centre. x and y arrive as i64, so the subtraction
            // is done in 64 bits and can't overflow whatever the centre.
            ASSERT_EQ(
                mismatch([&](const Canvas& v) { FillEllipse(v, cx, cy, rx, ry, kCount); },
                         [&](i64 x, i64 y) { return EllipseFillHas(rx, ry, x - cx, y - cy); }),
                "")
                << "FillEllipse" << call;
            ASSERT_EQ(
                mismatch([&](const Canvas& v) { DrawEllipse(v, cx, cy, rx, ry, kCount); },
                         [&](i64 x, i64 y) { return EllipseOutlineHas(rx, ry, x - cx, y - cy); }),
                "")
                << "DrawEllipse" << call;
            ASSERT_EQ(
                mismatch([&](const Canvas& v) { DrawEllipse(v, cx, cy, rx, ry, t, kCount); },
                         [&](i64 x, i64 y) { return EllipseRingHas(rx, ry, t, x - cx, y - cy); }),
                "")
                << "DrawEllipse with a width" << call;
            // Here the radii serve as the distance to the opposite corner, which is itself drawn:
            // rx 0 gives a rectangle one pixel wide, and rx -1 or -2 puts the second corner before
            // the first, the empty case.
            ASSERT_EQ(
                mismatch([&](const Canvas& v) { DrawRect(v, cx, cy, cx + rx, cy + ry, t, kCount); },
                         [&](i64 x, i64 y) {
                             return ThickRectHas(cx, cy, i64(cx) + rx, i64(cy) + ry, t, x, y);
                         }),
                "")
                << "DrawRect with a width" << call;
        }
    });
}

// The outline, for every rx and ry up to 120, drawn wholly on a canvas;
// the canvas itself is the set.
struct Outline {
    int rx, ry, cx, cy;
    Counted canvas;
    std::vector<Pixel> pixels;

    // The centre at (rx + 1, ry + 1) leaves one blank row or column on each side. For rx 2 the
    // canvas is 7 wide and the outline may use columns 1 to 5, so a pixel too far out lands in
    // column 0 or 6, where the box check sees it. The scan puts each touched pixel in the list
    // once, in row order, so its size is the number of distinct pixels.
    Outline(int rx_, int ry_)
        : rx(rx_), ry(ry_), cx(rx_ + 1), cy(ry_ + 1), canvas(2 * rx_ + 3, 2 * ry_ + 3, 1)
    {
        DrawEllipse(canvas.View(), cx, cy, rx, ry, kCount);
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                if (canvas.Count(x, y) != 0) pixels.push_back({x, y});
    }
    // Row-major place in an array of width x height. It checks no bounds, so Connected calls Has
    // first.
    std::size_t Index(int x, int y) const
    {
        return std::size_t(x) + std::size_t(y) * std::size_t(canvas.width);
    }
    // Points off the canvas are simply not in the outline, so callers may ask about neighbours of
    // edge pixels. The count must be exactly 1, whereas the list takes any count but 0: a pixel
    // drawn twice is listed yet not found here, and the mirror checks then fail.
    bool Has(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height && canvas.Count(x, y) == 1;
    }

    // One 8-connected piece.
    bool Connected() const
    {
        // Flood fill from the first listed pixel; the outline is in one piece when the fill
        // reaches as many pixels as the list holds. It needs a non-empty list, since front() on an
        // empty vector is undefined; radii of 0 and up give at least the centre pixel.
        std::vector<char> seen(std::size_t(canvas.width * canvas.height), 0);
        std::vector<Pixel> todo = {pixels.front()};
        seen[Index(pixels.front().first, pixels.front().second)] = 1;
        std::size_t reached = 1;
        while (!todo.empty()) {
            const Pixel p = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p.first + dx, y = p.second + dy;
                    if (!Has(x, y) || seen[Index(x, y)]) continue;
                    // Marked when pushed, not when popped, so a pixel with several neighbours in
                    // the outline is queued and counted once. The step with dx and dy both 0 meets
                    // a pixel already marked and is skipped.
                    seen[Index(x, y)] = 1;
                    ++reached;
                    todo.push_back({x, y});
                }
        }
        return reached == pixels.size();
    }
    // Looks for a full 2 x 2 square, where the outline would be thicker than one pixel. Trying
    // each pixel as the square's top left corner is enough, as any such square has one.
    bool HasBlock() const
    {
        for (const Pixel& p : pixels)
            if (Has(p.first + 1, p.second) && Has(p.first, p.second + 1) &&
                Has(p.first + 1, p.second + 1))
                return true;
        return false;
    }
    // Within half a pixel (and a little) of the curve along x or along y.
    bool NearTheCurve(int x, int y) const
    {
        // The slack's extra 1e-9 absorbs rounding in the square roots, so a pixel exactly half a
        // pixel away still passes.
        const double a = std::abs(x - cx), b = std::abs(y - cy), slack = 0.5 + 1e-9;
        // With a zero radius the curve is a line or a point and the divisions below would be by
        // zero. The box, mirror and connection checks still apply to these shapes.
        if (rx == 0 || ry == 0) return true;
        // Outside the curve's range the root would be of a negative number, so 1e9 stands in as a
        // distance that can't pass. For rx 2, ry 1, the offset (1, 1) passes, since the curve is
        // at 0.866 there, 0.134 away. The offset (1, 0) fails both ways: 0.866 off along y and 1
        // off along x.
        const double alongY = a > rx ? 1e9 : ry * std::sqrt(1 - (a / rx) * (a / rx));
        const double alongX = b > ry ? 1e9 : rx * std::sqrt(1 - (b / ry) * (b / ry));
        // One axis is enough: where the curve is steep, a pixel next to it can be far off along y
        // while still within half a pixel along x, and the other way round where it is flat.
        return std::abs(alongY - b) <= slack || std::abs(alongX - a) <= slack;
    }
};

TEST(Ellipses, OutlinePropertiesForEveryRadiusUpTo120)
{
    for (int rx = 0; rx <= 120; ++rx)
        for (int ry = 0; ry <= 120; ++ry) {
            const Outline e(rx, ry);
            const std::string name = std::to_string(rx) + " x " + std::to_string(ry);
            ASSERT_TRUE(e.canvas.GuardIntact()) << name;
            ASSERT_TRUE(e.Connected()) << name;
            ASSERT_FALSE(e.HasBlock()) << name;
            // Its box, exactly; both axes' mirror images; the transposed radii.
            int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
            for (const Pixel& p : e.pixels) {
                left = std::min(left, p.first), right = std::max(right, p.first);
                top = std::min(top, p.second), bottom = std::max(bottom, p.second);
                // Reflection about the centre column sends x to 2 * cx - x; with cx = rx + 1,
                // column 1 goes to 2 * rx + 1, the other end of the box.
                ASSERT_TRUE(e.Has(2 * e.cx - p.first, p.second)) << name;
                ASSERT_TRUE(e.Has(p.first, 2 * e.cy - p.second)) << name;
                ASSERT_TRUE(e.NearTheCurve(p.first, p.second))
                    << name << " at " << p.first - e.cx << ", " << p.second - e.cy;
            }
            ASSERT_EQ(left, 1) << name;
            ASSERT_EQ(right, 2 * rx + 1) << name;
            ASSERT_EQ(top, 1) << name;
            ASSERT_EQ(bottom, 2 * ry + 1) << name;
            // Testing one order of each unequal pair covers the other. Equal sizes together with
            // every pixel of one found in the other make the sets equal, because neither list
            // holds duplicates.
            if (rx < ry) {
                const Outline swapped(ry, rx);
                ASSERT_EQ(swapped.pixels.size(), e.pixels.size()) << name;
                for (const Pixel& p : e.pixels) ASSERT_TRUE(swapped.Has(p.second, p.first)) << name;
            }
            // The fill: row by row from the outline's leftmost to its rightmost.
            Counted fill(e.canvas.width, e.canvas.height, 1);
            FillEllipse(fill.View(), e.cx, e.cy, rx, ry, kCount);
            for (int y = 0; y < fill.height; ++y) {
                // On a row without outline pixels from stays INT_MAX and to INT_MIN, so no x lies
                // between them and the fill is expected to leave that row blank.
                int from = INT_MAX, to = INT_MIN;
                for (int x = 0; x < fill.width; ++x)
                    if (e.Has(x, y)) from = std::min(from, x), to = std::max(to, x);
                for (int x = 0; x < fill.width; ++x)
                    ASSERT_EQ(fill.Count(x, y), x >= from && x <= to ? 1 : 0)
                        << name << " row " << y << " x " << x;
            }
        }
}

// rx == ry is DrawCircle's and FillCircle's set, for every radius up to
// 3000 (in bands of rows across the top, the 45° part and the middle) and
// for radii up to INT_MAX on canvases the curves cross.
TEST(Ellipses, EqualRadiiAreTheCircle)
{
    // Returns a description of the first difference instead of asserting: a fatal gtest assertion
    // can't be used in a function that returns a value, and asserting in the test body ends the
    // whole test at the first bad radius.
    auto compare = [](int w, int h, int cx, int cy, int r) {
        for (const bool filled : {false, true}) {
            Counted ellipse(w, h, 1), circle(w, h, 1);
            if (filled) {
                FillEllipse(ellipse.View(), cx, cy, r, r, kCount);
                FillCircle(circle.View(), cx, cy, r, kCount);
            } else {
                DrawEllipse(ellipse.View(), cx, cy, r, r, kCount);
                DrawCircle(circle.View(), cx, cy, r, kCount);
            }
            if (ellipse.pixels != circle.pixels)
                return std::string(filled ? "fill " : "outline ") + std::to_string(r) + " at " +
                       std::to_string(cx) + ", " + std::to_string(cy);
        }
        return std::string();
    };
    for (int r = 0; r <= 3000; ++r) {
        // Three thin bands keep the cost per radius proportional to r instead of r squared. For r
        // 100 the diagonal is 70 and the second band's centre is on row 73, so its six rows are 73
        // to 68 above the centre, around the point where the curve runs at 45 degrees.
        const int w = 2 * r + 3, diagonal = int(r * 0.7071);
        ASSERT_EQ(compare(w, 4, r + 1, r + 1, r), "");         // the top rows
        ASSERT_EQ(compare(w, 6, r + 1, diagonal + 3, r), "");  // about 45 degrees
        ASSERT_EQ(compare(w, 3, r + 1, 1, r), "");             // the middle rows
    }
    std::mt19937 random(5);
    std::uniform_int_distribution<int> radius(1, INT_MAX);
    for (int i = 0; i < 300; ++i) {
        const int r = radius(random);
        const double angle = std::uniform_real_distribution<double>(0, 6.283)(random);
        // Solves for the centre that puts the curve's point at this angle on the canvas's middle,
        // (20, 20). A centre chosen at random would almost never bring so large a curve onto 40 x
        // 40 pixels.
        const int cx = int(20 - r * std::cos(angle)), cy = int(20 - r * std::sin(angle));
        ASSERT_EQ(compare(40, 40, cx, cy, r), "");
    }
}

// Radii on both sides of 2^14, where the rows' arithmetic widens from 64 to
// 128 bits, with the curves crossing the canvas at any angle.
TEST(Ellipses, LargeRadiiMatchTheModels)
{
    std::mt19937 random(13);
    std::uniform_int_distribution<int> radius(16000, 16800), width(1, 40);
    std::uniform_real_distribution<double> angle(0, 6.283);
    Counted canvas(40, 40);
    for (int i = 0; i < 1500; ++i) {
        // The two radii are drawn separately from 16000 to 16800, so cases arise with both below
        // 16384, both above, and one on each side.
        const int rx = radius(random), ry = radius(random), t = width(random);
        const double a = angle(random);
        // The angle is the ellipse's parameter: the point (cx + rx cos a, cy + ry sin a) falls at
        // about (20, 20), so an edge crosses the canvas instead of leaving it blank or full.
        const int cx = int(20 - rx * std::cos(a)), cy = int(20 - ry * std::sin(a));
        const std::string call = std::to_string(cx) + ", " + std::to_string(cy) + ", " +
                                 std::to_string(rx) + ", " + std::to_string(ry);
        canvas.Reset();
        FillEllipse(canvas.View(), cx, cy, rx, ry, kCount);
        ASSERT_EQ(
            Mismatch(canvas, [&](i64 x, i64 y) { return EllipseFillHas(rx, ry, x - cx, y - cy); }),
            "")
            << call;
        canvas.Reset();
        DrawEllipse(canvas.View(), cx, cy, rx, ry, kCount);
        ASSERT_EQ(Mismatch(canvas,
                           [&](i64 x, i64 y) { return EllipseOutlineHas(rx, ry, x - cx, y - cy); }),
                  "")
            << call;
        canvas.Reset();
        DrawEllipse(canvas.View(), cx, cy, rx, ry, t, kCount);
        ASSERT_EQ(Mismatch(canvas,
                           [&](i64 x, i64 y) { return EllipseRingHas(rx, ry, t, x - cx, y - cy); }),
                  "")
            << call << " width " << t;
    }
}

// Rings of consecutive widths tile the fill: every pixel once, no gap.
TEST(Rings, ConsecutiveWidthsTileTheFill)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> radius(0, 60), width(1, 9);
    for (int i = 0; i < 400; ++i) {
        const int rx = radius(random), ry = i % 3 == 0 ? rx : radius(random);
        // Not reset between rings: the counts build up over the whole loop, so an overlap shows as
        // 2 and a gap as 0 in the single check at the end.
        Counted canvas(2 * rx + 3, 2 * ry + 3);
        // outer is the depth already covered, and each ring starts where the last one stopped. For
        // radii 5 and widths 3 then 4, the first ring covers radius 5 down to 3 and the second
        // starts at radius 2. Widths start at 1, so outer grows on each turn.
        for (int outer = 0; outer <= std::max(rx, ry);) {
            const int t = width(random);
            if (rx == ry)
                DrawCircle(canvas.View(), rx + 1, ry + 1, rx - outer, t, kCount);
            else
                DrawEllipse(canvas.View(), rx + 1, ry + 1, rx - outer, ry - outer, t, kCount);
            outer += t;
            // Once the smaller radius is used up, the last ring had no inner ellipse left to spare
            // and was filled solid. With radii 10 and 4 that happens as soon as outer reaches 5,
            // though the larger radius still has 5 to go.
            if (std::min(rx, ry) - outer < 0) break;  // that ring took the rest
        }
        ASSERT_EQ(
            Mismatch(canvas,
                     [&](i64 x, i64 y) { return EllipseFillHas(rx, ry, x - rx - 1, y - ry - 1); }),
            "")
            << rx << " x " << ry;
    }
}

TEST(Rings, ThickCircleIsTheDiscMinusTheInnerDisc)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> centre(-30, 70), radius(-1, 80), width(-1, 30);
    Counted canvas(40, 40);
    for (int i = 0; i < 2000; ++i) {
        const int cx = centre(random), cy = centre(random), r = radius(random), t = width(random);
        canvas.Reset();
        DrawCircle(canvas.View(), cx, cy, r, t, kCount);
        ASSERT_EQ(Mismatch(canvas,
                           [&](i64 x, i64 y) {
                               // The inner disc counts only while its radius is 0 or more. With r
                               // 5, a width of 5 still leaves a hole of radius 0, while a width of
                               // 6 leaves none and the ring is the whole disc.
                               return t >= 1 && raster_reference::DiscHas(cx, cy, r, x, y) &&
                                      !(r - t >= 0 &&
                                        raster_reference::DiscHas(cx, cy, r - t, x, y));
                           }),
                  "")
            << cx << ", " << cy << ", " << r << ", " << t;
    }
}

TEST(ThickRects, SmallCasesAndWidthOneIsDrawRect)
{
    // Both corners are part of the rectangle, so (1, 1) to (8, 6) is 8 x 6, 48 pixels. Width 1
    // leaves a 6 x 4 hole and draws 24, width 2 a 4 x 2 hole and 40, and width 3 leaves no hole.
    // Corners in reverse order draw nothing; they are not swapped. The last case shows 5 x 5
    // pixels of its box, less the 3 x 3 visible part of its hole.
    const struct {
        int x1, y1, x2, y2, width;
        int count;  // pixels drawn on a 12 x 12 canvas at (0, 0)
    } cases[] = {
        {1, 1, 8, 6, 1, 24}, {1, 1, 8, 6, 2, 40},  {1, 1, 8, 6, 3, 48},       {1, 1, 8, 6, 9, 48},
        {1, 1, 8, 6, 0, 0},  {8, 1, 1, 6, 2, 0},   {1, 6, 8, 1, 2, 0},        {3, 3, 3, 3, 1, 1},
        {3, 3, 3, 3, 5, 1},  {0, 2, 11, 2, 3, 12}, {-5, -5, 4, 4, 2, 25 - 9},
    };
    for (const auto& c : cases) {
        Counted canvas(12, 12);
        DrawRect(canvas.View(), c.x1, c.y1, c.x2, c.y2, c.width, kCount);
        // The totals are written out by hand, so they check the drawing without relying on
        // ThickRectHas, which the next check uses.
        EXPECT_EQ(int(Inked(canvas).size()), c.count)
            << c.x1 << ", " << c.y1 << " width " << c.width;
        EXPECT_EQ(Mismatch(canvas,
                           [&](i64 x, i64 y) {
                               return ThickRectHas(c.x1, c.y1, c.x2, c.y2, c.width, x, y);
                           }),
                  "");
        if (c.width == 1) {
            Counted thin(12, 12);
            DrawRect(thin.View(), c.x1, c.y1, c.x2, c.y2, kCount);
            EXPECT_EQ(Inked(thin), Inked(canvas));
        }
    }
}

// Any int: the visible part only, exactly, in bounded time.
TEST(Curves, ExtremeArgumentsMatchTheModels)
{
    // The ints' ends and their neighbours, where adding a radius to a centre or negating a value
    // would overflow an int, mixed with ordinary values so that extreme and small arguments also
    // meet in one call.
    const int big[] = {INT_MIN, INT_MIN + 1, -1000000000, -1,          0,
                       1,       17,          1000000000,  INT_MAX - 1, INT_MAX};
    Counted canvas(24, 24);
    for (const int cx : big)
        for (const int rx : big)
            for (const int ry : {INT_MAX, 1000000000, 30, 0}) {
                canvas.Reset();
                FillEllipse(canvas.View(), cx, 12, rx, ry, kCount);
                ASSERT_EQ(
                    Mismatch(canvas,
                             [&](i64 x, i64 y) { return EllipseFillHas(rx, ry, x - cx, y - 12); }),
                    "")
                    << cx << " " << rx << " " << ry;
                canvas.Reset();
                DrawEllipse(canvas.View(), cx, 12, rx, ry, kCount);
                ASSERT_EQ(Mismatch(canvas,
                                   [&](i64 x, i64 y) {
                                       return EllipseOutlineHas(rx, ry, x - cx, y - 12);
                                   }),
                          "")
                    << cx << " " << rx << " " << ry;
                canvas.Reset();
                // A width of 1000 is far more than the canvas's 24 pixels, and more than the radii
                // 30 and 0, which leaves those ellipses without a hole; the huge ones keep theirs.
                DrawEllipse(canvas.View(), cx, 12, rx, ry, 1000, kCount);
                ASSERT_EQ(Mismatch(canvas,
                                   [&](i64 x, i64 y) {
                                       return EllipseRingHas(rx, ry, 1000, x - cx, y - 12);
                                   }),
                          "")
                    << cx << " " << rx << " " << ry;
                canvas.Reset();
                // The loop's values are reused as corners: x from cx to ry, y from rx to INT_MAX.
                // The right edge may lie left of the left one, which must draw nothing, and the
                // bottom edge sits on the last int.
                DrawRect(canvas.View(), cx, rx, ry, INT_MAX, 5, kCount);
                ASSERT_EQ(Mismatch(canvas,
                                   [&](i64 x, i64 y) {
                                       return ThickRectHas(cx, rx, ry, INT_MAX, 5, x, y);
                                   }),
                          "");
            }
}

// The forms without a canvas draw the same into the screen's buffer.
TEST(Curves, ScreenFormsDrawIntoTheScreen)
{
    // Each entry holds both forms of one call, picked by whether a canvas is passed, which keeps
    // their arguments side by side. A new form without a canvas needs an entry here to be covered.
    const std::function<void(const Canvas*)> calls[] = {
        [](const Canvas* c) {
            c ? FillEllipse(*c, 9, 7, 8, 5, kCount) : FillEllipse(9, 7, 8, 5, kCount);
        },
        [](const Canvas* c) {
            c ? DrawEllipse(*c, 9, 7, 8, 5, kCount) : DrawEllipse(9, 7, 8, 5, kCount);
        },
        [](const Canvas* c) {
            c ? DrawEllipse(*c, 9, 7, 8, 5, 2, kCount) : DrawEllipse(9, 7, 8, 5, 2, kCount);
        },
        [](const Canvas* c) {
            c ? DrawCircle(*c, 9, 7, 6, 3, kCount) : DrawCircle(9, 7, 6, 3, kCount);
        },
        [](const Canvas* c) {
            c ? DrawRect(*c, 2, 2, 15, 12, 3, kCount) : DrawRect(2, 2, 15, 12, 3, kCount);
        },
    };
    for (const auto& call : calls) {
        // Has to be in place before call(nullptr) draws into the screen, and to outlive the loop
        // below, which reads screen.pixels as rows of 20.
        raster_reference::GuardedScreen screenCanvas(20, 15);
        call(nullptr);
        Counted canvas(20, 15);
        // Copy stores the colour itself, so a drawn pixel equals kCount. It is a named variable
        // because the calls take a pointer, and a temporary's address can't be taken.
        const Canvas view = canvas.View(DrawMode::Copy);
        call(&view);
        EXPECT_TRUE(screenCanvas.GuardIntact());
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(screen.pixels[x + y * 20] == kCount, canvas.At(x, y) == kCount)
                    << x << "," << y;
    }
}

}  // namespace
