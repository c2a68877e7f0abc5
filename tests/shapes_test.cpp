// Circles, discs and triangles: the small cases as explicit pixel lists, the
// definitions against plain references in and around small screens, tilings
// that must cover each pixel once, and extreme arguments.
#include "display/raster.h"
#include "display/screen.h"
#include "tests/support/raster_reference.h"
#include "tests/support/small_canvases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <map>
#include <random>

namespace {

using namespace raster_reference;

// Runs draw while a fresh w by h canvas is alive and returns the inked pixels. The callback gets
// no canvas, so the canvas must be constructed before draw is called. Each call starts a new one,
// so two Drawn results never mix. The guard check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value; a damaged guard is reported and the pixels
// still come back.
PixelSet Drawn(int w, int h, const std::function<void()>& draw)
{
    GuardedScreen canvas(w, h);
    draw();
    EXPECT_TRUE(canvas.GuardIntact());
    return canvas.Inked();
}

// Asks the predicate about each on-screen pixel, so the result is already cut to the screen and
// the cost depends on w times h, not on the size of the shape. Coordinates are i64 so that they
// reach the predicate without being narrowed to int.
PixelSet Expected(int w, int h, const std::function<bool(i64, i64)>& has)
{
    PixelSet set;
    for (i64 y = 0; y < h; ++y)
        for (i64 x = 0; x < w; ++x)
            if (has(x, y)) set.insert({x, y});
    return set;
}

TEST(Circles, SmallRadiiAsPixelLists)
{
    // A negative radius draws nothing, while radius 0 is the centre pixel alone for both calls.
    // From radius 1 the two differ: the outline leaves out (5, 5) and the disc includes it.
    const struct {
        int r;
        bool filled;
        PixelSet pixels;  // around the centre (5, 5)
    } cases[] = {
        {-1, false, {}},
        {-1, true, {}},
        {INT_MIN, true, {}},
        {0, false, {{5, 5}}},
        {0, true, {{5, 5}}},
        {1, false, {{5, 4}, {4, 5}, {6, 5}, {5, 6}}},
        {1, true, {{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}},
        {2,
         false,
         {{4, 3},
          {5, 3},
          {6, 3},
          {3, 4},
          {7, 4},
          {3, 5},
          {7, 5},
          {3, 6},
          {7, 6},
          {4, 7},
          {5, 7},
          {6, 7}}},
        {2, true, {{4, 3}, {5, 3}, {6, 3}, {3, 4}, {4, 4}, {5, 4}, {6, 4},
                   {7, 4}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {3, 6},
                   {4, 6}, {5, 6}, {6, 6}, {7, 6}, {4, 7}, {5, 7}, {6, 7}}},
        {3,
         false,
         {{4, 2},
          {5, 2},
          {6, 2},
          {3, 3},
          {7, 3},
          {2, 4},
          {8, 4},
          {2, 5},
          {8, 5},
          {2, 6},
          {8, 6},
          {3, 7},
          {7, 7},
          {4, 8},
          {5, 8},
          {6, 8}}},
    };
    for (const auto& c : cases) {
        // With the centre at 5 on an 11 by 11 canvas, the largest radius here, 3, spans 2 to 8, so
        // no list depends on clipping.
        const PixelSet drawn = Drawn(
            11, 11, [&] { c.filled ? FillCircle(5, 5, c.r, kInk) : DrawCircle(5, 5, c.r, kInk); });
        EXPECT_EQ(drawn, c.pixels) << (c.filled ? "FillCircle" : "DrawCircle") << " r = " << c.r;
    }
}

// The outline is the midpoint algorithm's set, for every radius up to 300,
// both when wholly on the screen and when the screen cuts it.
TEST(Circles, TheOutlineIsTheMidpointSet)
{
    for (int r = 1; r <= 300; ++r) {
        // The circle spans 1 to 2r + 1 on a canvas of columns 0 to 2r + 2, which leaves a blank
        // border one pixel wide. A pixel drawn one step too far out therefore shows up as an extra
        // instead of being clipped away.
        const int size = 2 * r + 3;
        std::vector<Pixel> midpoint = ReferenceMidpointCircle(r + 1, r + 1, r);
        // The set copies the points before they are moved below, and drops their order and any
        // repeats, so only membership is compared.
        const PixelSet want(midpoint.begin(), midpoint.end());
        ASSERT_EQ(Drawn(size, size, [&] { DrawCircle(r + 1, r + 1, r, kInk); }), want) << r;
        // Shifted so that the left and top edges cut it.
        const int shift = r / 2 + 1;
        // Built directly instead of through Drawn, because Cut is needed on the same canvas
        // afterwards. For r = 10 the shift is 6: the centre goes from 11 to 5 and the circle spans
        // -5 to 15. At r = 1 it only touches row and column 0.
        GuardedScreen canvas(size, size);
        DrawCircle(r + 1 - shift, r + 1 - shift, r, kInk);
        // Moves the uncut circle's own reference points, so the clipped drawing has to be the same
        // circle translated, pixel for pixel.
        for (Pixel& p : midpoint) p = {p.first - shift, p.second - shift};
        ASSERT_EQ(canvas.Inked(), canvas.Cut(midpoint)) << r << " cut";
        ASSERT_TRUE(canvas.GuardIntact());
    }
}

// Random circles in and around small screens, against the definitions: the
// disc holds the outline, spans 2r + 1 both ways and is symmetric.
TEST(Circles, MatchTheDefinitionsCutToTheScreen)
{
    // The fixed seed makes a failing case come up again on the next run with the same standard
    // library.
    std::mt19937 random(9);
    ForSmallCanvases({{1, 1}, {1, 9}, {9, 1}, {6, 6}, {17, 11}, {40, 40}}, [&](int w, int h,
                                                                               int reach) {
        // Centres fall on the screen and up to reach beyond it on either side. Radii start at -2,
        // so empty circles and single pixels are mixed in with the rest.
        std::uniform_int_distribution<int> centre(-reach, reach + std::max(w, h)),
            radius(-2, 2 * reach);
        for (int i = 0; i < 3000; ++i) {
            const int cx = centre(random), cy = centre(random), r = radius(random);
            const PixelSet outline = Drawn(w, h, [&] { DrawCircle(cx, cy, r, kInk); });
            const PixelSet disc = Drawn(w, h, [&] { FillCircle(cx, cy, r, kInk); });
            ASSERT_EQ(outline,
                      Expected(w, h, [&](i64 x, i64 y) { return CircleHas(cx, cy, r, x, y); }))
                << "DrawCircle(" << cx << ", " << cy << ", " << r << ") on " << w << "x" << h;
            ASSERT_EQ(disc, Expected(w, h, [&](i64 x, i64 y) { return DiscHas(cx, cy, r, x, y); }))
                << "FillCircle(" << cx << ", " << cy << ", " << r << ") on " << w << "x" << h;
            // std::includes needs both ranges sorted in the same order, which the sets' iteration
            // has to provide. For a negative radius both are empty and the check holds.
            ASSERT_TRUE(std::includes(disc.begin(), disc.end(), outline.begin(), outline.end()));
        }
    });
    // An ASSERT inside the lambda returns only from the lambda, so the test itself has to stop
    // here after a fatal failure.
    if (HasFatalFailure()) return;
    // Unclipped: eight-way symmetry and a disc as wide as it is tall.
    for (int r = 0; r <= 60; ++r) {
        // Centred on (r, r), the circle exactly fills columns and rows 0 to 2r, so nothing is
        // clipped and each mirrored pixel also lies on the canvas.
        const int size = 2 * r + 1;
        const PixelSet disc = Drawn(size, size, [&] { FillCircle(r, r, r, kInk); });
        const PixelSet outline = Drawn(size, size, [&] { DrawCircle(r, r, r, kInk); });
        for (const PixelSet* set : {&disc, &outline})
            for (Pixel p : *set) {
                const i64 dx = p.first - r, dy = p.second - r;
                // Three mirrors are enough for eight-way symmetry, because each image must be in
                // the set and is itself tested in its turn. From (2, 1) the swap gives (1, 2),
                // whose own left-right mirror is (-1, 2), and so on round the circle.
                for (Pixel m :
                     {Pixel{r - dx, r + dy}, Pixel{r + dx, r - dy}, Pixel{r + dy, r + dx}})
                    ASSERT_EQ(set->count(m), 1u) << r << ": " << p.first << "," << p.second;
            }
        // As wide as it is tall: both axes' end pixels are in it.
        for (Pixel end : {Pixel{0, r}, Pixel{2 * r, r}, Pixel{r, 0}, Pixel{r, 2 * r}})
            EXPECT_EQ(disc.count(end), 1u) << r;
    }
}

TEST(Triangles, SmallCases)
{
    // Vertices are pixel corners, and a pixel counts by its centre, half a unit further in. In the
    // thin sliver, row 0 is tested at y = 0.5, where the triangle runs from x = 2.25 to 4.5.
    // Centres 2.5 and 3.5 are inside and 4.5 lies on the right edge, which is left out, so the
    // pixels are 2 and 3.
    const struct {
        const char* name;
        int x1, y1, x2, y2, x3, y3;
        PixelSet pixels;
    } cases[] = {
        {"three equal points", 3, 3, 3, 3, 3, 3, {}},
        {"collinear", 0, 0, 4, 2, 8, 4, {}},
        {"collinear, vertical", 2, 0, 2, 5, 2, 9, {}},
        {"a pixel's own square, half of it", 2, 2, 3, 2, 2, 3, {}},  // centre on the diagonal,
                                                                     // right side
        {"the other half", 3, 2, 3, 3, 2, 3, {{2, 2}}},              // centre on its left edge
        {"unit square's two halves, other diagonal", 2, 2, 3, 2, 3, 3, {{2, 2}}},
        {"and its mate", 2, 2, 3, 3, 2, 3, {}},
        {"clockwise", 0, 0, 4, 0, 0, 4, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {"counter-clockwise", 0, 0, 0, 4, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {"a thin sliver", 0, 0, 9, 1, 9, 2, {{2, 0}, {3, 0}, {7, 1}, {8, 1}}},
        {"a sliver thinner than a pixel", 0, 0, 9, 1, 0, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    };
    for (const auto& c : cases) {
        const PixelSet drawn =
            Drawn(10, 10, [&] { FillTriangle(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, kInk); });
        EXPECT_EQ(drawn, c.pixels) << c.name;
        // Comparing the same drawing with the reference as well ties TriangleHas to the
        // hand-written lists, and the random tests below rely on it.
        EXPECT_EQ(drawn, Expected(10, 10,
                                  [&](i64 x, i64 y) {
                                      return TriangleHas(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, x, y);
                                  }))
            << c.name << " (reference)";
    }
}

TEST(Triangles, MatchTheDefinitionCutToTheScreenInEitherWinding)
{
    std::mt19937 random(3);
    ForSmallCanvases({{1, 1}, {1, 9}, {9, 1}, {6, 6}, {17, 11}, {40, 40}}, [&](int w, int h,
                                                                               int reach) {
        std::uniform_int_distribution<int> coordinate(-reach, reach + std::max(w, h));
        for (int i = 0; i < 3000; ++i) {
            int v[6];
            for (int& c : v) c = coordinate(random);
            if (i % 5 == 0) v[4] = v[0] + v[2] - v[0], v[5] = v[3];  // a horizontal edge
            const PixelSet want = Expected(w, h, [&](i64 x, i64 y) {
                return TriangleHas(v[0], v[1], v[2], v[3], v[4], v[5], x, y);
            });
            ASSERT_EQ(Drawn(w, h, [&] { FillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], kInk); }),
                      want)
                << v[0] << "," << v[1] << " " << v[2] << "," << v[3] << " " << v[4] << "," << v[5];
            // Swapping the first and third vertices reverses the winding without changing the
            // triangle, so the same expected set applies.
            ASSERT_EQ(Drawn(w, h, [&] { FillTriangle(v[4], v[5], v[2], v[3], v[0], v[1], kInk); }),
                      want)
                << "other winding";
        }
    });
}

// Rectangles cut along either diagonal give exactly FillRect's pixels.
TEST(Triangles, ARectangleCutAlongADiagonalFillsWhatFillRectFills)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-6, 20);
    for (int i = 0; i < 3000; ++i) {
        const int x1 = coordinate(random), y1 = coordinate(random);
        const int x2 = coordinate(random), y2 = coordinate(random);
        // FillRect gets its corners sorted, while the triangles below take them as drawn, so the
        // halves come in both windings. Corners at x = 2 and 5 cover the centres of columns 2 to
        // 4, and FillRect has to stop at the same column. Equal coordinates must give an empty set
        // both ways.
        const PixelSet rect = Drawn(14, 12, [&] {
            FillRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), kInk);
        });
        // Each triangle is drawn on its own canvas and its pixels are counted here. On a shared
        // canvas a second write to a pixel would leave no trace.
        std::map<Pixel, int> count;
        for (int diagonal = 0; diagonal < 2; ++diagonal) {
            count.clear();
            // With diagonal 0 the halves share the edge from (x2, y1) to (x1, y2); with diagonal 1
            // they share the one from (x1, y1) to (x2, y2).
            const int halves[2][6] = {
                {x1, y1, x2, y1, diagonal ? x2 : x1, y2},
                {diagonal ? x1 : x2, y1, x2, y2, x1, y2},
            };
            for (const auto& t : halves)
                for (Pixel p :
                     Drawn(14, 12, [&] { FillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], kInk); }))
                    ++count[p];
            PixelSet union_;
            for (const auto& [p, n] : count) {
                ASSERT_EQ(n, 1) << "written twice at " << p.first << "," << p.second;
                union_.insert(p);
            }
            ASSERT_EQ(union_, rect)
                << x1 << "," << y1 << " " << x2 << "," << y2 << " diagonal " << diagonal;
        }
    }
}

// The convex hull of the points, counter-clockwise, without collinear points.
std::vector<std::pair<int, int>> Hull(std::vector<std::pair<int, int>> points)
{
    // The two passes below need the points ordered by x and then y, without duplicates. Fewer than
    // three distinct points give an empty hull.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return {};
    auto cross = [](std::pair<int, int> o, std::pair<int, int> a, std::pair<int, int> b) {
        return i64(a.first - o.first) * (b.second - o.second) -
               i64(a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<int, int>> hull(2 * points.size());
    std::size_t k = 0;
    // Builds one chain from the first point to the last, dropping the newest point while it does
    // not make a strict left turn. For (0, 0), (1, 1), (2, 2) the cross product is 0, so the
    // middle point goes.
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Comes back from the second last point to the first. Starting lower at k + 1 keeps the
    // finished chain, including its last point, from being popped.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The way back ends by adding the first point again, so the last entry is dropped. Collinear
    // input leaves two points, which the caller skips.
    hull.resize(k - 1);
    return hull;
}

// Fans and strips over random convex polygons: each pixel of the union is
// written by exactly one triangle, and the union is the polygon's pixels.
TEST(Triangles, FansAndStripsWriteEachPixelOnce)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> count(3, 12), coordinate(-12, 44);
    for (int i = 0; i < 600; ++i) {
        std::vector<std::pair<int, int>> points(static_cast<std::size_t>(count(random)));
        for (auto& q : points) q = {coordinate(random), coordinate(random)};
        const std::vector<std::pair<int, int>> p = Hull(points);
        const int n = int(p.size());
        if (n < 3) continue;
        std::vector<std::array<int, 6>> triangles;
        if (i % 2 == 0) {  // a fan from the first vertex
            for (std::size_t k = 1; k + 1 < p.size(); ++k)
                triangles.push_back({p[0].first, p[0].second, p[k].first, p[k].second,
                                     p[k + 1].first, p[k + 1].second});
        } else {  // a strip zig-zagging between the two ends
            std::vector<std::pair<int, int>> order;
            // Takes vertices alternately from both ends: five give the order 0, 4, 1, 3, 2. The
            // middle one of an odd count is added once, when lo meets hi.
            for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
                order.push_back(p[std::size_t(lo)]);
                if (lo != hi) order.push_back(p[std::size_t(hi)]);
            }
            // Each run of three consecutive entries is a triangle, and the winding alternates from
            // one to the next, so the strip exercises both windings.
            for (std::size_t k = 0; k + 2 < order.size(); ++k)
                triangles.push_back({order[k].first, order[k].second, order[k + 1].first,
                                     order[k + 1].second, order[k + 2].first, order[k + 2].second});
        }
        std::map<Pixel, int> written;
        for (const auto& t : triangles)
            for (Pixel q :
                 Drawn(32, 32, [&] { FillTriangle(t[0], t[1], t[2], t[3], t[4], t[5], kInk); }))
                ++written[q];
        for (const auto& [q, times] : written)
            ASSERT_EQ(times, 1) << "polygon " << i << ": pixel " << q.first << "," << q.second;
        // The union is the polygon: a centre inside the hull, or on a left
        // or top edge of it, as for a single triangle.
        for (i64 y = 0; y < 32; ++y)
            for (i64 x = 0; x < 32; ++x) {
                bool inside = false;
                for (const auto& t : triangles)
                    inside = inside || TriangleHas(t[0], t[1], t[2], t[3], t[4], t[5], x, y);
                ASSERT_EQ(written.count({x, y}), inside ? 1u : 0u) << i << ": " << x << "," << y;
            }
    }
}

// Extreme and edge values for every argument: nothing outside the buffer (the
// sanitizer build checks for undefined behaviour too) and the definitions'
// on-screen pixels.
TEST(Shapes, ExtremeArgumentsStayInsideAndExact)
{
    const int w = 8, h = 6;
    // Mixes on-screen values, the first column past the right edge, and the ends of int. With
    // centre and radius both INT_MAX, their sum is 4294967294, which int cannot hold.
    const int values[] = {INT_MIN, -(1 << 30), -1000000007, -1,      0,
                          3,       w,          1000000009,  1 << 30, INT_MAX};
    for (int cx : values)
        for (int cy : values)
            for (int r : {INT_MIN, -1, 0, 1, 5, 1000000000, INT_MAX - 1, INT_MAX}) {
                ASSERT_EQ(Drawn(w, h, [&] { DrawCircle(cx, cy, r, kInk); }),
                          Expected(w, h, [&](i64 x, i64 y) { return CircleHas(cx, cy, r, x, y); }))
                    << "DrawCircle(" << cx << ", " << cy << ", " << r << ")";
                ASSERT_EQ(Drawn(w, h, [&] { FillCircle(cx, cy, r, kInk); }),
                          Expected(w, h, [&](i64 x, i64 y) { return DiscHas(cx, cy, r, x, y); }))
                    << "FillCircle(" << cx << ", " << cy << ", " << r << ")";
            }
    // Circles of radius 10^9 whose arc crosses the screen, from every side.
    const int big = 1000000000;
    // The first four centres put an axis end of the circle on the screen: at (3, big + 2) the top
    // is at row 2, and dr moves it from row 5 to row -1. The last puts the diagonal part of the
    // arc near (3, 3), since 10^9 divided by the square root of 2 is about 707106781.
    for (const auto& c : std::vector<std::pair<int, int>>{
             {3, big + 2}, {3, -big + 3}, {big + 4, 2}, {-big + 4, 3}, {707106784, 707106784}})
        for (int dr = -3; dr <= 3; ++dr) {
            ASSERT_EQ(Drawn(w, h, [&] { DrawCircle(c.first, c.second, big + dr, kInk); }),
                      Expected(w, h,
                               [&](i64 x, i64 y) {
                                   return CircleHas(c.first, c.second, big + dr, x, y);
                               }))
                << c.first << "," << c.second << " r " << big + dr;
            ASSERT_EQ(
                Drawn(w, h, [&] { FillCircle(c.first, c.second, big + dr, kInk); }),
                Expected(w, h,
                         [&](i64 x, i64 y) { return DiscHas(c.first, c.second, big + dr, x, y); }))
                << c.first << "," << c.second << " r " << big + dr;
        }
    // Differences between these corners reach 4294967295, beyond int, and the product of two such
    // differences is beyond a signed 64-bit integer. With y2 and x3 limited to three values, the
    // loops make 36,864 triangles.
    const int corners[] = {INT_MIN, -(1 << 30), -7, 0, 4, w, 1 << 30, INT_MAX};
    for (int x1 : corners)
        for (int y1 : corners)
            for (int x2 : corners)
                for (int y2 : {INT_MIN, 2, INT_MAX})
                    for (int x3 : {INT_MIN, 5, INT_MAX})
                        for (int y3 : corners)
                            ASSERT_EQ(
                                Drawn(w, h, [&] { FillTriangle(x1, y1, x2, y2, x3, y3, kInk); }),
                                Expected(w, h,
                                         [&](i64 x, i64 y) {
                                             return TriangleHas(x1, y1, x2, y2, x3, y3, x, y);
                                         }))
                                << "FillTriangle(" << x1 << ", " << y1 << ", " << x2 << ", " << y2
                                << ", " << x3 << ", " << y3 << ")";
}

}  // namespace
