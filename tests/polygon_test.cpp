// FillPolygon and DrawPolygon against per-pixel models of their sets: small
// cases drawn out, random outlines by the thousand, triangles and fans
// against FillTriangle, shared edges, far and extreme coordinates. Every
// drawing goes through Add with one unit of red, so a pixel's red is the
// number of times it was written, inside a guard band.
#include "display/polygon.h"
#include "display/raster.h"
#include "tests/support/guarded_canvas.h"
#include "tests/support/polygon_reference.h"
#include "tests/support/raster_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using polygon_reference::PolygonHas;
using raster_reference::i64;
using raster_reference::LineHas;

// Counts reads a pixel's red as a tally, so the paper has to start with red at zero. The guard has
// its own colour so that GuardIntact can tell a stray write beside the canvas from untouched
// memory.
const Color kPaper(0xFF000000u);
const Color kGuard(0xFF0000FFu);
const Color kOne(1, 0, 0, 255);  // through Add: one more red per write

// How often each pixel was written, row after row, in Add.
std::vector<int> Counts(int w, int h, const std::function<void(const Canvas&)>& draw)
{
    // A fresh canvas per call, so the tally covers this one drawing alone.
    GuardedCanvas target(w, h, kPaper, kGuard);
    draw(target.Get(DrawMode::Add));
    // EXPECT, not ASSERT: gtest's fatal assertions return void and cannot stand in a function that
    // returns a vector.
    EXPECT_TRUE(target.GuardIntact());
    std::vector<int> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) counts.push_back(target.At(x, y).Red());
    return counts;
}

// 1 where `has`, 0 elsewhere, in the same order.
std::vector<int> Model(int w, int h, const std::function<bool(i64, i64)>& has)
{
    // The model holds only 0 and 1. Comparing it with Counts for equality therefore checks two
    // things at once: the right set of pixels, and no pixel written twice.
    std::vector<int> counts;
    for (i64 y = 0; y < h; ++y)
        for (i64 x = 0; x < w; ++x) counts.push_back(has(x, y) ? 1 : 0);
    return counts;
}

// Turns counts into rows of text, so that a failed comparison shows as a picture. One write is
// '#', two to nine show as their digit, and more than nine still print '9', which keeps one
// character per pixel.
std::string Art(int w, const std::vector<int>& counts)
{
    std::string art;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        art += counts[i] == 0 ? '.' : counts[i] == 1 ? '#' : char('0' + std::min(counts[i], 9));
        // The newline follows the last pixel of a row: with w = 8 that is after i = 7, 15, 23 and
        // so on.
        if ((i + 1) % std::size_t(w) == 0) art += '\n';
    }
    return art;
}

std::vector<int> Filled(int w, int h, const std::vector<Point>& p, FillRule rule)
{
    return Counts(w, h,
                  [&](const Canvas& c) { FillPolygon(c, p.data(), int(p.size()), kOne, rule); });
}
std::vector<int> FillModel(int w, int h, const std::vector<Point>& p, FillRule rule)
{
    return Model(w, h, [&](i64 x, i64 y) { return PolygonHas(p, rule, x, y); });
}

// Tallies the outline as Filled does the inside, so a corner shared by two lines would read 2 if
// both of them wrote it.
std::vector<int> Outlined(int w, int h, const std::vector<Point>& p)
{
    return Counts(w, h, [&](const Canvas& c) { DrawPolygon(c, p.data(), int(p.size()), kOne); });
}
// The union of DrawLine's sets, from raster_reference's closed form.
std::vector<int> OutlineModel(int w, int h, const std::vector<Point>& p)
{
    // Returns at the first line that has the pixel, so one lying on several lines still counts as
    // 1. With no points the loop does not run and the model is empty.
    return Model(w, h, [&](i64 x, i64 y) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            // The remainder closes the loop: with four points, i = 3 pairs p[3] with p[0]. A
            // single point pairs with itself.
            const Point a = p[i], b = p[(i + 1) % p.size()];
            if (LineHas(a.x, a.y, b.x, b.y, x, y)) return true;
        }
        return false;
    });
}

// Names the failing outline in a message, for example "(1,1)(5,1)(5,3)", ready to be copied into a
// drawn-out case.
std::string Describe(const std::vector<Point>& p)
{
    std::string s;
    for (const Point q : p) s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
    return s;
}

// The order matters: RandomOutlinesMatchTheModelWrittenOnce indexes this by i % 2 and words its
// failure message to match, 0 for even-odd and 1 for non-zero.
constexpr FillRule kRules[] = {FillRule::EvenOdd, FillRule::NonZero};

// The pictures follow from sampling at pixel centres. In the notch case row 1 is sampled at y =
// 1.5, where the slanted edges stand at x = 3.5 and 4.5. Pixel 3 has its centre on an edge that
// ends a span and stays out, pixel 4 has its centre on an edge that starts one and is in, hence
// "###.####".
TEST(FillPolygon, SmallCasesDrawnOut)
{
    const struct {
        const char* what;
        std::vector<Point> points;
        FillRule rule;
        const char* art;  // 8 x 5
    } cases[] = {
        {"a rectangle: FillRect's half-open set",
         {{1, 1}, {5, 1}, {5, 4}, {1, 4}},
         FillRule::EvenOdd,
         "........\n.####...\n.####...\n.####...\n........\n"},
        {"the same, wound the other way",
         {{1, 1}, {1, 4}, {5, 4}, {5, 1}},
         FillRule::NonZero,
         "........\n.####...\n.####...\n.####...\n........\n"},
        {"concave: a notch from the top",
         {{0, 0}, {3, 0}, {4, 3}, {5, 0}, {8, 0}, {8, 5}, {0, 5}},
         FillRule::EvenOdd,
         "###..###\n###.####\n########\n########\n########\n"},
        {"a bow tie crossing itself",
         {{0, 0}, {8, 5}, {8, 0}, {0, 5}},
         FillRule::EvenOdd,
         "#......#\n##....##\n########\n##....##\n#......#\n"},
        {"repeated and collinear points",
         {{1, 1}, {1, 1}, {3, 1}, {5, 1}, {5, 3}, {5, 3}, {1, 3}},
         FillRule::EvenOdd,
         "........\n.####...\n.####...\n........\n........\n"},
        {"a loop twice round: even-odd leaves it empty",
         {{1, 1}, {6, 1}, {6, 4}, {1, 4}, {1, 1}, {6, 1}, {6, 4}, {1, 4}},
         FillRule::EvenOdd,
         "........\n........\n........\n........\n........\n"},
        {"a loop twice round: non-zero fills it",
         {{1, 1}, {6, 1}, {6, 4}, {1, 4}, {1, 1}, {6, 1}, {6, 4}, {1, 4}},
         FillRule::NonZero,
         "........\n.#####..\n.#####..\n.#####..\n........\n"},
        {"zero area: all on one line",
         {{0, 0}, {4, 2}, {8, 4}},
         FillRule::NonZero,
         "........\n........\n........\n........\n........\n"},
        {"two points",
         {{0, 0}, {8, 5}},
         FillRule::NonZero,
         "........\n........\n........\n........\n........\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Art(8, Filled(8, 5, c.points, c.rule)), c.art) << c.what;
    // A pentagram: its middle is wound twice.
    const std::vector<Point> star = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    // Results are stored row after row, so pixel (x, y) of this 21-wide canvas is at x + y * 21.
    // Below, (10, 10) is the middle, where the rules disagree, and (10, 3) lies in the top point,
    // which is wound once.
    const std::vector<int> evenOdd = Filled(21, 20, star, FillRule::EvenOdd);
    const std::vector<int> nonZero = Filled(21, 20, star, FillRule::NonZero);
    EXPECT_EQ(evenOdd[std::size_t(10 + 10 * 21)], 0);
    EXPECT_EQ(nonZero[std::size_t(10 + 10 * 21)], 1);
    EXPECT_EQ(evenOdd[std::size_t(10 + 3 * 21)], 1);
    // Nothing at all: no points, a null pointer, fewer than three.
    const Point three[] = {{0, 0}, {8, 0}, {0, 5}};
    // 40 is 8 x 5, the whole canvas unwritten.
    const std::vector<int> none(40, 0);
    EXPECT_EQ(Counts(8, 5, [&](const Canvas& t) { FillPolygon(t, nullptr, 3, kOne); }), none);
    EXPECT_EQ(Counts(8, 5, [&](const Canvas& t) { FillPolygon(t, three, 2, kOne); }), none);
    // A negative count must draw nothing too, even at the end of the int range.
    EXPECT_EQ(Counts(8, 5, [&](const Canvas& t) { FillPolygon(t, three, INT_MIN, kOne); }), none);
    // The control: the same array with its full count does draw, so the empty result for two
    // points comes from the count and not from the shape.
    EXPECT_NE(Counts(8, 5, [&](const Canvas& t) { FillPolygon(t, three, 3, kOne); }), none);
}

// Corners range from -6 to 30 around a 24 x 20 canvas, so outlines can cross all four sides. The
// fixed seed makes a failure repeatable with the same standard library.
TEST(FillPolygon, RandomOutlinesMatchTheModelWrittenOnce)
{
    std::mt19937 random(23);
    std::uniform_int_distribution<int> corners(3, 10), coordinate(-6, 30);
    const int w = 24, h = 20;
    for (int i = 0; i < 4000; ++i) {
        // At least three corners, which the writes to p[1] and p[2] below rely on.
        std::vector<Point> p(std::size_t(corners(random)));
        for (Point& q : p) q = {coordinate(random), coordinate(random)};
        // These two cases overlap when i is a multiple of 35, giving an outline with both a
        // repeated point and a level edge.
        if (i % 5 == 0) p[1] = p[0];      // a repeated point
        if (i % 7 == 0) p[2].y = p[1].y;  // a horizontal edge
        const FillRule rule = kRules[i % 2];
        ASSERT_EQ(Filled(w, h, p, rule), FillModel(w, h, p, rule))
            << Describe(p) << (i % 2 ? " non-zero" : " even-odd");
    }
}

// Checks FillPolygon against FillTriangle instead of the model, so the two fills must agree on
// which pixels along an edge belong to the shape.
TEST(FillPolygon, ATriangleIsFillTrianglesSetAndAConvexPolygonItsFan)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-8, 40);
    const int w = 32, h = 32;
    for (int i = 0; i < 2000; ++i) {
        const std::vector<Point> p = {{coordinate(random), coordinate(random)},
                                      {coordinate(random), coordinate(random)},
                                      {coordinate(random), coordinate(random)}};
        const std::vector<int> triangle = Counts(w, h, [&](const Canvas& c) {
            FillTriangle(c, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, kOne);
        });
        // A triangle winds round a point at most once, in either direction, so both rules must
        // give the same set.
        for (FillRule rule : kRules) ASSERT_EQ(Filled(w, h, p, rule), triangle) << Describe(p);
    }
    // Convex polygons: corners on a circle, in order, rounded; those that
    // rounding made concave are left out.
    int convex = 0;
    for (int i = 0; i < 1000; ++i) {
        // From 3 to 16 corners, before duplicates are dropped.
        const int n = 3 + i % 14;
        std::vector<double> angles(static_cast<std::size_t>(n));
        std::uniform_real_distribution<double> turn(0, 6.283185307179586);
        for (double& a : angles) a = turn(random);
        // Sorted angles put the corners in order round the circle; unsorted, the outline would
        // cross itself.
        std::sort(angles.begin(), angles.end());
        std::vector<Point> p;
        for (double a : angles) {
            // Radius 18 about (16, 16) reaches from -2 to 34, so shapes can stick out past the 32
            // x 32 canvas on all sides.
            const Point q = {int(16 + 18 * std::cos(a)), int(16 + 18 * std::sin(a))};
            // Drops neighbours that fell on the same pixel. The last corner may still equal the
            // first; that edge has no length, gives a cross product of zero and passes the turn
            // test.
            if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
        }
        bool turnsOneWay = true;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const Point a = p[k], b = p[(k + 1) % p.size()], c = p[(k + 2) % p.size()];
            // The cross product of two successive edges: (0,0), (4,0), (4,4) gives 4 * 4 - 0 * 0 =
            // 16, a turn the accepted way. Zero is allowed, so collinear corners stay. Differences
            // are at most 36 here, so int is wide enough.
            turnsOneWay = turnsOneWay && (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) >= 0;
        }
        if (!turnsOneWay) continue;
        ++convex;
        // Triangles p[0], p[k], p[k + 1], so five corners make three of them. Neighbours share an
        // edge, and the comparison holds only if the pixels along it are written once. With fewer
        // than three corners nothing is drawn, and FillPolygon must agree.
        const std::vector<int> fan = Counts(w, h, [&](const Canvas& c) {
            for (std::size_t k = 1; k + 1 < p.size(); ++k)
                FillTriangle(c, p[0].x, p[0].y, p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, kOne);
        });
        for (FillRule rule : kRules) ASSERT_EQ(Filled(w, h, p, rule), fan) << Describe(p);
    }
    // Makes sure the filter above has not quietly skipped most of the cases.
    EXPECT_GT(convex, 500);
}

// Two polygons either side of a random cut from top to bottom tile the
// canvas: every pixel once, whichever way each is wound.
TEST(FillPolygon, PolygonsSharingAnEdgeWriteEachPixelOnce)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<int> across(-3, 27), rise(1, 6);
    const int w = 24, h = 20;
    for (int i = 0; i < 1000; ++i) {
        std::vector<Point> cut;
        // The cut goes down from y = -2 to y = h + 2, beyond the canvas at both ends, so no row is
        // left without a boundary.
        for (int y = -2; y < h + 2; y += rise(random)) cut.push_back({across(random), y});
        cut.push_back({across(random), h + 2});
        // Starts at the outer bottom corner, goes up to the outer top one and then down the cut.
        // The outer sides at -5 and w + 5 = 29 lie beyond the cut's range of -3 to 27, so neither
        // polygon folds over its own side.
        std::vector<Point> left = {{-5, cut.back().y}, {-5, cut.front().y}};
        left.insert(left.end(), cut.begin(), cut.end());
        std::vector<Point> right = {{w + 5, cut.back().y}, {w + 5, cut.front().y}};
        right.insert(right.end(), cut.begin(), cut.end());
        // Reversing one polygon changes the direction in which it walks the shared cut; ownership
        // of edge pixels must not depend on that.
        if (i % 2) std::reverse(right.begin(), right.end());
        // Picked by i % 3 while the winding goes by i % 2, so both rules meet both windings.
        const FillRule rule = kRules[i % 3 == 0 ? 1 : 0];
        const std::vector<int> both = Counts(w, h, [&](const Canvas& c) {
            FillPolygon(c, left.data(), int(left.size()), kOne, rule);
            FillPolygon(c, right.data(), int(right.size()), kOne, rule);
        });
        // A gap along the cut would show as 0 and an overlap as 2.
        ASSERT_EQ(both, std::vector<int>(std::size_t(w * h), 1)) << Describe(cut);
    }
}

TEST(FillPolygon, FarCoordinatesMatchTheModel)
{
    std::mt19937 random(9);
    // Differences reach about 2,000,000,000, which still fits an int, but their products reach
    // about 4 x 10^18 and need 64 bits.
    const int far = 1000000000;
    std::uniform_int_distribution<int> near(-4, 20), pick(0, 3);
    const int w = 16, h = 12;
    for (int i = 0; i < 2000; ++i) {
        std::vector<Point> p(std::size_t(3 + i % 6));
        for (Point& q : p) {
            // Sends one coordinate of the corner far out, left, right, up or down, and keeps the
            // other near the canvas, so long edges still pass through the visible pixels.
            const int k = pick(random);
            q.x = k == 0 ? -far + near(random) : k == 1 ? far + near(random) : near(random);
            q.y = k == 2 ? -far - near(random) : k == 3 ? far + near(random) : near(random);
        }
        const FillRule rule = kRules[i % 2];
        ASSERT_EQ(Filled(w, h, p, rule), FillModel(w, h, p, rule)) << Describe(p);
    }
}

// The ends of the int range, in every combination: exact, and quick (each
// call does work for the visible rows only).
TEST(FillPolygon, ExtremeIntsStayInsideAndExact)
{
    // From INT_MIN to INT_MAX the difference is 4294967295, so even a plain subtraction of two of
    // these does not fit an int.
    const int values[] = {INT_MIN, INT_MIN + 1, -(1 << 30), -1, 0, 3, 7, 1 << 30, INT_MAX};
    const int w = 8, h = 6;
    int cases = 0;
    for (int a : values)
        for (int b : values)
            for (int c : values)
                for (int d : {INT_MIN, 2, INT_MAX}) {
                    // The four values are reused across the corners, so the extremes turn up both
                    // as x and as y.
                    const std::vector<Point> p = {{a, b}, {c, d}, {b, c}, {d, a}};
                    for (FillRule rule : kRules)
                        ASSERT_EQ(Filled(w, h, p, rule), FillModel(w, h, p, rule)) << Describe(p);
                    ++cases;
                }
    // A failed ASSERT returns early, so reaching 2187 shows that the loops ran to their end.
    EXPECT_EQ(cases, 9 * 9 * 9 * 3);
}

TEST(FillPolygon, TheScreenFormDrawsIntoTheScreen)
{
    // This form takes no canvas, so the guarded screen has to be in place before the call.
    raster_reference::GuardedScreen target(10, 8);
    const Point p[] = {{1, 1}, {9, 2}, {4, 7}};
    FillPolygon(p, 3, raster_reference::kInk, FillRule::NonZero);
    EXPECT_TRUE(target.GuardIntact());
    // Three points make a triangle, so the raster reference's triangle test serves as the model.
    raster_reference::PixelSet expected;
    for (i64 y = 0; y < 8; ++y)
        for (i64 x = 0; x < 10; ++x)
            if (raster_reference::TriangleHas(1, 1, 9, 2, 4, 7, x, y)) expected.insert({x, y});
    EXPECT_EQ(target.Inked(), expected);
}

TEST(DrawPolygon, TheLinesLoopWithEachPixelOnce)
{
    // A square: every corner is shared by two lines, and written once.
    EXPECT_EQ(Art(8, Outlined(8, 5, {{1, 1}, {5, 1}, {5, 3}, {1, 3}})),
              "........\n.#####..\n.#...#..\n.#####..\n........\n");
    // One point: a line whose ends coincide, nothing; two: there and back.
    EXPECT_EQ(Outlined(8, 5, {{2, 2}}), std::vector<int>(40, 0));
    // The way back is not the same line: (0,0) to (2,1) passes through (1,1), the reverse through
    // (1,0). The outline is the union, four pixels, with the shared ends written once.
    EXPECT_EQ(Outlined(8, 5, {{0, 0}, {2, 1}}), OutlineModel(8, 5, {{0, 0}, {2, 1}}));
    EXPECT_EQ(Counts(8, 5, [](const Canvas& c) { DrawPolygon(c, nullptr, 4, kOne); }),
              std::vector<int>(40, 0));

    std::mt19937 random(31);
    std::uniform_int_distribution<int> corners(1, 9), coordinate(-8, 32);
    for (int i = 0; i < 3000; ++i) {
        std::vector<Point> p(std::size_t(corners(random)));
        for (Point& q : p) q = {coordinate(random), coordinate(random)};
        // Lines of a random outline also cross away from the corners, and those pixels too must be
        // written once.
        ASSERT_EQ(Outlined(24, 20, p), OutlineModel(24, 20, p)) << Describe(p);
    }
    // Far and extreme corners: each line is cut to the canvas.
    const int values[] = {INT_MIN, -1000000000, -1, 0, 5, 1000000000, INT_MAX};
    for (int a : values)
        for (int b : values)
            for (int c : values) {
                const std::vector<Point> p = {{a, b}, {c, 3}, {4, a}, {b, c}};
                ASSERT_EQ(Outlined(8, 6, p), OutlineModel(8, 6, p)) << Describe(p);
            }
}

TEST(DrawPolygon, CopyDrawsTheSameSet)
{
    const std::vector<Point> p = {{0, 0}, {20, 3}, {3, 15}, {18, 18}, {-4, 9}};
    GuardedCanvas target(24, 20, kPaper, kGuard);
    // Copy stores the colour instead of adding it, so red is no tally here. A drawn pixel is
    // recognised by being equal to kOne, and this test checks the set alone, not the number of
    // writes.
    DrawPolygon(target.Get(DrawMode::Copy), p.data(), int(p.size()), kOne);
    EXPECT_TRUE(target.GuardIntact());
    std::vector<int> drawn;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) drawn.push_back(target.At(x, y) == kOne ? 1 : 0);
    EXPECT_EQ(drawn, OutlineModel(24, 20, p));
}

}  // namespace
