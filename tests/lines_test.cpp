// Thick lines, polylines and anti-aliased lines: small cases, random and far
// (10^9) cases against per-pixel models (each pixel counted through Add, the
// guard band untouched), extreme ints, and Wu's weights: their sums, their
// distance to the exact line, the ends, the straight lines that are
// DrawLine's, either direction, the draw modes and the cut. Links the
// drawing library alone.
#include "display/blend.h"
#include "display/line_aa.h"
#include "display/raster.h"
#include "tests/support/curve_models.h"
#include "tests/support/raster_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace curve_models;

// Counts a pixel once however often it was drawn, so this checks only the shape's area. Repeated
// drawing of a pixel is left to Mismatch, which looks at the counts.
int Inked(const Counted& c)
{
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) n += c.Count(x, y) != 0;
    return n;
}

std::string Call(std::initializer_list<i64> args)
{
    // A size above 1 means a number already follows the bracket, so a comma is due: {1, 2} gives
    // "(1, 2)". The i64 arguments let clamped far coordinates and plain ints share one list.
    std::string s = "(";
    for (const i64 a : args) s += (s.size() > 1 ? ", " : "") + std::to_string(a);
    return s + ")";
}

// The counts are worked out by hand, separately from CapsuleHas, so an error shared by the drawing
// and the model still shows. A pixel belongs when 4 d² <= width², d being its distance to the
// segment. For width 2 that is d² <= 1: the vertical line fills 3 columns of 9 rows plus one pixel
// past each end, 29 in total.
TEST(ThickLines, SmallCases)
{
    const struct {
        const char* name;
        int x1, y1, x2, y2, width, count;
    } cases[] = {
        {"width 0", 2, 2, 8, 5, 0, 0},
        {"a dot of width 1", 5, 5, 5, 5, 1, 1},
        {"a dot of width 2: the centre's 4-neighbours", 5, 5, 5, 5, 2, 5},
        {"a dot of width 3", 5, 5, 5, 5, 3, 9},  // 4 d² <= 9: |dx|, |dy| <= 1
        {"horizontal, width 1", 1, 4, 9, 4, 1, 9},
        {"horizontal, width 3: rows 3 to 5, ends 1.5 out", 1, 4, 9, 4, 3, 11 * 3},
        {"vertical, width 2: distance 1 included", 3, 1, 3, 9, 2, 9 * 3 + 2},
        {"diagonal, width 1", 1, 1, 8, 8, 1, 8},
    };
    for (const auto& c : cases) {
        Counted canvas(11, 11);
        DrawThickLine(canvas.View(), c.x1, c.y1, c.x2, c.y2, c.width, kCount);
        EXPECT_EQ(Inked(canvas), c.count) << c.name;
        EXPECT_EQ(Mismatch(canvas,
                           [&](i64 x, i64 y) {
                               return CapsuleHas(c.x1, c.y1, c.x2, c.y2, c.width, x, y);
                           }),
                  "")
            << c.name;
    }
}

// Random near lines, far lines (10^9) and lines between extreme ints,
// against the model on small canvases.
TEST(ThickLines, MatchTheModelNearFarAndAtExtremes)
{
    std::mt19937 random(31);
    Counted canvas(30, 20);
    // One canvas serves thousands of lines, so it is cleared first; counts left by the previous
    // line would otherwise read as a mismatch. An empty string means that the drawing and the
    // model agree.
    auto check = [&](int x1, int y1, int x2, int y2, int width) {
        canvas.Reset();
        DrawThickLine(canvas.View(), x1, y1, x2, y2, width, kCount);
        return Mismatch(canvas,
                        [&](i64 x, i64 y) { return CapsuleHas(x1, y1, x2, y2, width, x, y); });
    };
    // Widths start at -1, so zero and negative widths are compared with the model too.
    std::uniform_int_distribution<int> near(-40, 70), width(-1, 25), far(-1000000000, 1000000000);
    for (int i = 0; i < 6000; ++i) {
        const int x1 = near(random), y1 = near(random), w = width(random);
        // Forces vertical lines at multiples of 7 and horizontal ones at multiples of 5; at
        // multiples of 35 both hold and the line shrinks to a dot.
        const int x2 = i % 7 == 0 ? x1 : near(random), y2 = i % 5 == 0 ? y1 : near(random);
        ASSERT_EQ(check(x1, y1, x2, y2, w), "") << Call({x1, y1, x2, y2, w});
    }
    for (int i = 0; i < 3000; ++i) {
        // Through a point near the canvas, so that the far line crosses it.
        const int x1 = far(random), y1 = far(random), w = width(random) * (i % 3 + 1);
        // (px, py) becomes the midpoint: with x1 = -1000000000 and px = 10, x2 is 1000000020. Two
        // independent far ends would seldom pass near a canvas of 30 by 20. The arithmetic is in
        // 64 bits and the result is brought into int range before the casts below.
        const i64 px = near(random) / 2, py = near(random) / 2;
        const i64 x2 = std::max<i64>(INT_MIN, std::min<i64>(INT_MAX, 2 * px - x1));
        const i64 y2 = std::max<i64>(INT_MIN, std::min<i64>(INT_MAX, 2 * py - y1));
        ASSERT_EQ(check(x1, y1, int(x2), int(y2), w), "") << Call({x1, y1, x2, y2, w});
    }
    const int extreme[] = {INT_MIN, -1000000000, -3, 0, 15, 1000000000, INT_MAX};
    for (const int x1 : extreme)
        for (const int y1 : extreme)
            for (const int x2 : extreme)
                for (const int w : {1, 7, 1 << 28, INT_MAX}) {
                    // Mirrors y1 so that the line crosses the rows around 0. INT_MIN has no
                    // positive counterpart in int and negating it would overflow, so INT_MAX takes
                    // its place.
                    const int y2 = y1 == INT_MIN ? INT_MAX : -y1;
                    ASSERT_EQ(check(x1, y1, x2, y2, w), "") << Call({x1, y1, x2, y2, w});
                    // The same point twice: a dot at extreme coordinates, with widths up to
                    // INT_MAX.
                    ASSERT_EQ(check(x1, y1, x1, y1, w), "") << Call({x1, y1, w});
                }
}

// The model asks only whether some capsule holds the pixel, while the canvas counts how often it
// was drawn. Overlapping joints and crossing segments therefore fail unless the polyline draws
// each shared pixel once.
TEST(Polylines, TheUnionOfTheCapsulesEachPixelOnce)
{
    std::mt19937 random(37);
    std::uniform_int_distribution<int> near(-10, 40), count(1, 7), width(1, 9);
    Counted canvas(30, 30);
    for (int i = 0; i < 3000; ++i) {
        std::vector<Point> points(std::size_t(count(random)));
        for (Point& p : points) p = {near(random), near(random)};
        // The closing copy is made before the first point may be moved far away. When i is a
        // multiple of 36 both lines apply, and the last point keeps the near position while the
        // first goes far, so that polyline is open again.
        if (i % 4 == 0) points.back() = points.front();  // closed, joints overlapping
        if (i % 9 == 0) points[0].x = INT_MIN + i;       // one far point
        const int w = width(random);
        canvas.Reset();
        DrawPolyline(canvas.View(), points.data(), int(points.size()), w, kCount);
        ASSERT_EQ(Mismatch(canvas,
                           [&](i64 x, i64 y) {
                               // The k == 0 clause lets a single point through the loop once. The
                               // min below then makes b the same point as a, so the model expects
                               // a dot.
                               for (std::size_t k = 0; k + 1 < points.size() || k == 0; ++k) {
                                   const Point a = points[k];
                                   const Point b = points[std::min(k + 1, points.size() - 1)];
                                   if (CapsuleHas(a.x, a.y, b.x, b.y, w, x, y)) return true;
                               }
                               return false;
                           }),
                  "")
            << i << ": " << points.size() << " points, width " << w;
    }
    // Nothing to draw.
    const Point one[] = {{5, 5}};
    // Null points, a count of 0 and a width of 0 must each leave the canvas blank. They share one
    // canvas, so a mark from any of them fails the check that follows.
    canvas.Reset();
    DrawPolyline(canvas.View(), nullptr, 3, 3, kCount);
    DrawPolyline(canvas.View(), one, 0, 3, kCount);
    DrawPolyline(canvas.View(), one, 1, 0, kCount);
    EXPECT_EQ(Inked(canvas), 0);
    DrawPolyline(canvas.View(), one, 1, 3, kCount);  // a dot
    EXPECT_EQ(Inked(canvas), 9);
}

// A long random walk, most of it off the canvas above and below: the rows
// take their capsules in order of their tops and drop them past their
// bottoms.
TEST(Polylines, ALongWalkAcrossTheCanvas)
{
    std::mt19937 random(39);
    std::uniform_int_distribution<int> step(-9, 9);
    std::vector<Point> points(2000);
    Point at{15, -400};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The drift of 1 a row carries the walk from -400 to around 600 in the first 1000 steps
        // and back in the rest, so it passes the canvas rows going down and again coming up. The
        // clamp on x keeps it within 5 pixels or so of the columns. Braces evaluate left to right,
        // so the x step is drawn before the y step.
        at = {std::max(-5, std::min(35, at.x + step(random))),
              at.y + step(random) + (i < 1000 ? 1 : -1)};
        points[i] = at;
    }
    Counted canvas(30, 30);
    DrawPolyline(canvas.View(), points.data(), int(points.size()), 4, kCount);
    EXPECT_EQ(Mismatch(canvas,
                       [&](i64 x, i64 y) {
                           for (std::size_t k = 0; k + 1 < points.size(); ++k)
                               if (CapsuleHas(points[k].x, points[k].y, points[k + 1].x,
                                              points[k + 1].y, 4, x, y))
                                   return true;
                           return false;
                       }),
              "");
}

// Wu's weights, read back from an opaque black canvas drawn on in white:
// Blend leaves exactly the weight in each colour channel.
struct Weights {
    int width, height;
    std::vector<Color> pixels;
    Weights(int w, int h) : width(w), height(h), pixels(std::size_t(w * h), Color(0, 0, 0)) {}
    Canvas View(DrawMode mode = DrawMode::Copy)
    {
        // The canvas points into this object's own pixels, so it must not outlive the Weights it
        // came from. The row stride equals the width.
        return Canvas{pixels.data(), width, height, width, mode};
    }
    int At(i64 x, i64 y) const
    {
        // -1 cannot be a weight, so callers can tell a pixel off the canvas from one on it that
        // was left at 0. Taking i64 lets far coordinates be tested before they are narrowed to an
        // index.
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        return pixels[std::size_t(x + y * width)].Red();
    }
};

// For each step of (x1, y1)-(x2, y2) on the canvas: the two straddling
// pixels' weights sum to 255 (when both are on it), each is within one of
// 255 (1 - distance), the ends are 255, and no other pixel is touched.
std::string CheckWu(const Weights& w, i64 x1, i64 y1, i64 x2, i64 y2)
{
    // 64 bits are needed: from INT_MIN to INT_MAX the difference is 2^32 - 1, which overflows int.
    const i64 dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // The number of steps, and the divisor further down, so the two ends must differ; callers skip
    // lines of zero length.
    const i64 n = std::llabs(xMajor ? dx : dy);
    std::vector<char> touched(w.pixels.size(), 0);
    // The steps whose major coordinate is on the canvas.
    const i64 start = xMajor ? x1 : y1, sign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const i64 size = xMajor ? w.width : w.height;
    // Solves for the steps that land on the canvas, as a line between extreme ints has about 4
    // billion. Going down from start 1000 on a canvas 40 wide, k runs from 961 to 1000, which is
    // major 39 to 0. If the line misses the canvas along this axis, kFrom exceeds kTo and the loop
    // does not run.
    const i64 kFrom = std::max<i64>(0, sign > 0 ? -start : start - (size - 1));
    const i64 kTo = std::min<i64>(n, sign > 0 ? size - 1 - start : start);
    for (i64 k = kFrom; k <= kTo; ++k) {
        const i64 major = start + sign * k;
        // The exact minor coordinate at step k. The product of the minor difference and k can come
        // close to 2^64, beyond i64, hence long double.
        const long double exact =
            (xMajor ? y1 : x1) + (long double)(xMajor ? dy : dx) * k / (long double)n;
        const i64 low = i64(std::floor(exact));
        int sum = 0;
        bool both = true;
        // With exact = 3.25 the pair is 3 and 4, wanting 191.25 and 63.75; weights 191 and 64 pass
        // and sum to 255. At a whole coordinate the lower pixel wants 255 and the other 0.
        for (const i64 minor : {low, low + 1}) {
            const i64 x = xMajor ? major : minor, y = xMajor ? minor : major;
            const int weight = w.At(x, y);
            // At the canvas edge one pixel of the pair may be cut off. The other is still checked
            // against the distance, but the sum no longer applies.
            if (weight < 0) {
                both = false;
                continue;
            }
            touched[std::size_t(x) + std::size_t(y) * std::size_t(w.width)] = 1;
            const long double want = 255 * (1 - std::fabs((long double)minor - exact));
            if (std::fabs(weight - want) > 1.0001L)
                return "weight " + std::to_string(weight) + " at " + std::to_string(x) + ", " +
                       std::to_string(y) + ", want about " + std::to_string(double(want));
            if ((k == 0 || k == n) && minor == low && weight != 255) return "an end not at 255";
            sum += weight;
        }
        if (both && sum != 255)
            return "step " + std::to_string(k) + " sums to " + std::to_string(sum);
    }
    // Pixels outside the visited pairs must still be black, which catches stray drawing beside the
    // line or past its ends.
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
            if (!touched[std::size_t(x) + std::size_t(y) * std::size_t(w.width)] && w.At(x, y) != 0)
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " off the line";
    return "";
}

TEST(AntiAliasedLines, WeightsSumTo255AndFollowTheLine)
{
    std::mt19937 random(41);
    std::uniform_int_distribution<int> near(-20, 60), far(-1000000000, 1000000000);
    for (int i = 0; i < 4000; ++i) {
        Weights w(40, 30);
        int x1 = near(random), y1 = near(random), x2 = near(random), y2 = near(random);
        if (i % 2 == 1) {  // far, through a point near the canvas
            x1 = far(random), y1 = far(random);
            x2 = int(std::max<i64>(INT_MIN, std::min<i64>(INT_MAX, 2 * i64(near(random)) - x1)));
            y2 = int(std::max<i64>(INT_MIN, std::min<i64>(INT_MAX, 2 * i64(near(random)) - y1)));
        }
        // CheckWu divides by the number of steps, which would be 0 here.
        if (x1 == x2 && y1 == y2) continue;
        DrawLineAA(w.View(), x1, y1, x2, y2, colors::white);
        ASSERT_EQ(CheckWu(w, x1, y1, x2, y2), "") << Call({x1, y1, x2, y2});
    }
}

TEST(AntiAliasedLines, StraightLinesAreDrawLinesAndDirectionChangesLittle)
{
    std::mt19937 random(43);
    std::uniform_int_distribution<int> near(-10, 50), length(-30, 30);
    for (int i = 0; i < 3000; ++i) {
        const int x1 = near(random), y1 = near(random), l = length(random);
        const int kind = i % 4;
        // Kind 0 is horizontal, 1 vertical, 2 and 3 the two diagonals. From (5, 5) with l = -3,
        // kind 2 ends at (2, 2) and kind 3 at (2, 8). Such lines pass through pixel centres at
        // each step, so no weight is split and the result must be DrawLine's pixels at 255. A
        // length of 0 is included.
        const int x2 = kind == 1 ? x1 : x1 + l, y2 = kind == 0   ? y1
                                                     : kind == 1 ? y1 + l
                                                     : kind == 2 ? y1 + l
                                                                 : y1 - l;
        Weights aa(40, 40);
        DrawLineAA(aa.View(), x1, y1, x2, y2, colors::white);
        Counted line(40, 40);
        DrawLine(line.View(DrawMode::Copy), x1, y1, x2, y2, kCount);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(aa.At(x, y), line.At(x, y) == kCount ? 255 : 0) << Call({x1, y1, x2, y2});
    }
    std::uniform_int_distribution<int> any(-10, 50);
    for (int i = 0; i < 3000; ++i) {
        const int x1 = any(random), y1 = any(random), x2 = any(random), y2 = any(random);
        // Being within one of the exact weight would let the two directions differ by 2; this asks
        // for a difference of at most 1.
        Weights forward(40, 40), backward(40, 40);
        DrawLineAA(forward.View(), x1, y1, x2, y2, colors::white);
        DrawLineAA(backward.View(), x2, y2, x1, y1, colors::white);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_LE(std::abs(forward.At(x, y) - backward.At(x, y)), 1)
                    << Call({x1, y1, x2, y2});
    }
}

// The weight scales the colour's alpha; Copy, Mask and Blend blend it in,
// Add adds; each pixel once; a region is cut exactly and its neighbours
// are left alone.
TEST(AntiAliasedLines, ModesBlendTheCoverageAndTheCutIsExact)
{
    const Color paper(40, 90, 200, 255), ink(250, 120, 10, 160);
    Weights weights(50, 30);
    // The line lies wholly inside the image, so this uncut white drawing serves as the coverage
    // map for both the mode checks and the cut checks below.
    DrawLineAA(weights.View(), 3, 4, 47, 21, colors::white);
    for (const DrawMode mode : {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add}) {
        std::vector<Color> pixels(std::size_t(50 * 30), paper);
        const Canvas whole{pixels.data(), 50, 30, 50, mode};
        DrawLineAA(whole, 3, 4, 47, 21, ink);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x) {
                // The expected source colour keeps the ink's RGB and scales its alpha: 160 at
                // weight 128 gives 20480 / 255, about 80. A pixel drawn twice would take the ink
                // twice and miss the expected value.
                const std::uint32_t a =
                    blend::Div255(ink.Alpha() * std::uint32_t(weights.At(x, y)));
                const Color s((ink.argb & 0xFFFFFFu) | a << 24);
                const Color want = mode == DrawMode::Add ? Add(paper, s) : Blend(paper, s);
                ASSERT_EQ(pixels[std::size_t(x + y * 50)], want)
                    << int(mode) << " " << x << "," << y;
            }
    }
    // Cut: a region of the same image shows exactly the same pixels.
    for (const int left : {-7, 0, 10, 33})
        for (const int top : {-3, 0, 8, 25}) {
            std::vector<Color> pixels(std::size_t(50 * 30), Color(0, 0, 0));
            const Canvas region = Canvas{pixels.data(), 50, 30, 50}.Region(left, top, 14, 9);
            // A region starting left of or above the image begins at the image's edge, so its own
            // origin is the clamped corner. The line is shifted by that corner to stay in place:
            // for left = 10 its x1 becomes -7.
            const int ox = std::max(left, 0), oy = std::max(top, 0);
            DrawLineAA(region, 3 - ox, 4 - oy, 47 - ox, 21 - oy, colors::white);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 50; ++x) {
                    // Tested in whole-image coordinates: left = -7 with width 14 leaves columns 0
                    // to 6. Outside, the pixels must still be black.
                    const bool inside = x >= ox && x < left + 14 && y >= oy && y < top + 9;
                    ASSERT_EQ(pixels[std::size_t(x + y * 50)].Red(), inside ? weights.At(x, y) : 0)
                        << left << "," << top << ": " << x << "," << y;
                }
        }
}

TEST(AntiAliasedLines, ExtremeIntsAndNothingToDraw)
{
    const int extreme[] = {INT_MIN, -1000000000, -1, 0, 9, 1000000000, INT_MAX};
    for (const int x1 : extreme)
        for (const int y1 : extreme)
            for (const int x2 : extreme)
                for (const int y2 : extreme) {
                    Weights w(16, 16);
                    // Drawn before the skip, so that zero-length lines at extreme coordinates are
                    // at least run; CheckWu cannot judge them.
                    DrawLineAA(w.View(), x1, y1, x2, y2, colors::white);
                    if (x1 == x2 && y1 == y2) continue;
                    ASSERT_EQ(CheckWu(w, x1, y1, x2, y2), "") << Call({x1, y1, x2, y2});
                }
    // Zero length, a fully transparent colour and a canvas without pixels: none may leave a mark
    // on this shared canvas.
    Weights w(16, 16);
    DrawLineAA(w.View(), 4, 4, 4, 4, colors::white);  // zero length, as DrawLine
    DrawLineAA(w.View(), 0, 0, 15, 9, colors::transparent);
    DrawLineAA(Canvas{}, 0, 0, 15, 9, colors::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(w.At(x, y), 0);
}

// The forms without a canvas draw the same into the screen's buffer.
TEST(ThickLines, ScreenFormsDrawIntoTheScreen)
{
    const Point points[] = {{1, 1}, {15, 4}, {6, 12}};
    // Each entry pairs two overloads with the same arguments: a null canvas picks the form that
    // draws into the screen, any other the form that takes the canvas.
    const std::function<void(const Canvas*)> calls[] = {
        [](const Canvas* c) {
            c ? DrawThickLine(*c, 2, 3, 17, 11, 4, kCount) : DrawThickLine(2, 3, 17, 11, 4, kCount);
        },
        [&](const Canvas* c) {
            c ? DrawPolyline(*c, points, 3, 3, kCount) : DrawPolyline(points, 3, 3, kCount);
        },
        [](const Canvas* c) {
            c ? DrawLineAA(*c, 2, 3, 17, 11, kCount) : DrawLineAA(2, 3, 17, 11, kCount);
        },
    };
    for (const auto& call : calls) {
        // Must be set up before the null call, which draws into the screen's buffer. The
        // comparison covers untouched pixels too, so the plain canvas is filled with the same
        // paper colour.
        raster_reference::GuardedScreen screenCanvas(20, 15);
        call(nullptr);
        std::vector<Color> pixels(std::size_t(20 * 15), raster_reference::kPaper);
        const Canvas view{pixels.data(), 20, 15, 20};
        call(&view);
        EXPECT_TRUE(screenCanvas.GuardIntact());
        for (int i = 0; i < 20 * 15; ++i) ASSERT_EQ(screen.pixels[i], pixels[std::size_t(i)]) << i;
    }
}

}  // namespace
