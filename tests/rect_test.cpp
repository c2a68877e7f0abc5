// Rect: its members against the pixel sets they stand for (brute force over
// small boxes, and closed forms at the ints' ends), and FillRect and
// DrawRect of a Rect against the box and its border, drawn into a guarded
// screen and into a canvas.
#include "display/raster.h"
#include "display/rect.h"
#include "tests/support/raster_reference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using namespace raster_reference;

// The pixels of a small rect, in 64 bits.
PixelSet Pixels(const Rect& r)
{
    PixelSet set;
    for (i64 y = r.y; y < i64(r.y) + r.h; ++y)
        for (i64 x = r.x; x < i64(r.x) + r.w; ++x) set.insert({x, y});
    return set;
}

// Every rect with corners and sizes in a small range, negative sizes too.
std::vector<Rect> SmallRects()
{
    std::vector<Rect> rects;
    for (int x = -2; x <= 2; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int w = -1; w <= 3; ++w)
                for (int h = -1; h <= 2; ++h) rects.push_back({x, y, w, h});
    return rects;
}

TEST(Rect, MembersAgreeWithPixelSetsOfSmallRects)
{
    const std::vector<Rect> rects = SmallRects();
    for (const Rect& a : rects) {
        const PixelSet pa = Pixels(a);
        EXPECT_EQ(a.Empty(), pa.empty());
        for (int y = -3; y <= 4; ++y)
            for (int x = -4; x <= 6; ++x)
                EXPECT_EQ(a.Contains(x, y), pa.count({x, y}) == 1) << x << "," << y;
        for (const Rect& b : rects) {
            const PixelSet pb = Pixels(b);
            PixelSet both, either = pa;
            for (const Pixel& p : pb) {
                if (pa.count(p)) both.insert(p);
                either.insert(p);
            }
            const Rect meet = a.Intersection(b);
            EXPECT_EQ(Pixels(meet), both);
            EXPECT_EQ(a.Overlaps(b), !both.empty());
            if (both.empty()) {
                EXPECT_TRUE(meet.x == 0 && meet.y == 0 && meet.w == 0 && meet.h == 0);
            }
            // The union holds both and is the smallest box that does.
            const Rect all = a.Union(b);
            for (const Pixel& p : either) EXPECT_TRUE(all.Contains(int(p.first), int(p.second)));
            if (either.empty()) {
                EXPECT_TRUE(all.Empty());
            } else {
                i64 left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
                for (const Pixel& p : either) {
                    left = std::min(left, p.first), right = std::max(right, p.first + 1);
                    top = std::min(top, p.second), bottom = std::max(bottom, p.second + 1);
                }
                EXPECT_EQ(all.x, left);
                EXPECT_EQ(all.y, top);
                EXPECT_EQ(all.Right(), right);
                EXPECT_EQ(all.Bottom(), bottom);
            }
        }
    }
}

struct Case {
    const char* what;
    Rect a, b;
    bool overlaps;
    Rect intersection, unite;
};

TEST(Rect, IntersectionAndUnionAtTheIntsEnds)
{
    const int lo = INT_MIN, hi = INT_MAX;
    const Case cases[] = {
        {"the widest box there is and a pixel",
         {lo, lo, hi, hi},
         {-2, -2, 1, 1},
         true,
         {-2, -2, 1, 1},
         {lo, lo, hi, hi}},
        {"it ends short of -1", {lo, lo, hi, hi}, {-1, -5, 1, 1}, false, {}, {lo, lo, hi, hi}},
        {"two far boxes: the union is cut to INT_MAX wide",
         {lo, 0, 10, 1},
         {hi - 10, 0, 10, 1},
         false,
         {},
         {lo, 0, hi, 1}},
        {"far right edges: past INT_MAX, in 64 bits",
         {hi - 1, hi - 1, hi, hi},
         {hi, hi, hi, hi},
         true,
         {hi, hi, hi - 1, hi - 1},
         {hi - 1, hi - 1, hi, hi}},
        {"touching edges share nothing",
         {lo, lo, 5, 5},
         {lo + 5, lo, 5, 5},
         false,
         {},
         {lo, lo, 10, 5}},
        {"INT_MIN sizes are empty", {0, 0, lo, lo}, {0, 0, 3, 3}, false, {}, {0, 0, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
        EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps);
        for (const Rect& got : {c.a.Intersection(c.b), c.b.Intersection(c.a)}) {
            EXPECT_EQ(got.x, c.intersection.x);
            EXPECT_EQ(got.y, c.intersection.y);
            EXPECT_EQ(got.w, c.intersection.w);
            EXPECT_EQ(got.h, c.intersection.h);
        }
        for (const Rect& got : {c.a.Union(c.b), c.b.Union(c.a)}) {
            EXPECT_EQ(got.x, c.unite.x);
            EXPECT_EQ(got.y, c.unite.y);
            EXPECT_EQ(got.w, c.unite.w);
            EXPECT_EQ(got.h, c.unite.h);
        }
    }
}

TEST(Rect, ContainsAndMovedAtTheIntsEnds)
{
    const Rect widest{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(widest.Contains(INT_MIN, INT_MIN));
    EXPECT_TRUE(widest.Contains(-2, -2));
    EXPECT_FALSE(widest.Contains(-1, 0));  // INT_MIN + INT_MAX is -1: its far edge
    EXPECT_FALSE(widest.Contains(INT_MAX, INT_MIN));
    const Rect far{INT_MAX, INT_MAX, INT_MAX, 1};
    EXPECT_TRUE(far.Contains(INT_MAX, INT_MAX));
    EXPECT_EQ(far.Right(), std::int64_t(INT_MAX) * 2);
    // Moved saturates the position and keeps the size.
    const Rect moved = far.Moved(INT_MAX, INT_MIN);
    EXPECT_EQ(moved.x, INT_MAX);
    EXPECT_EQ(moved.y, -1);
    EXPECT_EQ(moved.w, INT_MAX);
    const Rect down = Rect{INT_MIN + 1, 0, 2, 2}.Moved(INT_MIN, 0);
    EXPECT_EQ(down.x, INT_MIN);
    EXPECT_EQ(down.w, 2);
}

// FillRect and DrawRect of a Rect on a 12 x 10 screen: exactly the box, and
// exactly its border, cut to the screen; nothing outside the buffer.
TEST(RectDrawing, BoxAndBorderOfEverySmallRect)
{
    for (int x = -3; x <= 10; x += 1)
        for (int y = -3; y <= 8; y += 2)
            for (int w = -1; w <= 6; ++w)
                for (int h = -1; h <= 5; ++h) {
                    const Rect r{x, y, w, h};
                    SCOPED_TRACE(testing::Message() << x << "," << y << " " << w << "x" << h);
                    PixelSet box, border;
                    GuardedScreen canvas(12, 10);
                    for (const Pixel& p : Pixels(r)) {
                        if (!canvas.OnScreen(p)) continue;
                        box.insert(p);
                        const bool edge = p.first == x || p.first == i64(x) + w - 1 ||
                                          p.second == y || p.second == i64(y) + h - 1;
                        if (edge) border.insert(p);
                    }
                    FillRect(r, kInk);
                    EXPECT_EQ(canvas.Inked(), box);
                    EXPECT_TRUE(canvas.GuardIntact());
                    GuardedScreen outline(12, 10);
                    DrawRect(r, kInk);
                    EXPECT_EQ(outline.Inked(), border);
                    EXPECT_TRUE(outline.GuardIntact());
                }
}

// Far edges past INT_MAX and corners at INT_MIN: the part on the canvas,
// which the corner forms could not even name.
TEST(RectDrawing, ExtremeRects)
{
    const int lo = INT_MIN, hi = INT_MAX;
    std::vector<Color> words(12);
    const Canvas canvas{words.data(), 4, 3, 4, DrawMode::Copy};
    auto inked = [&] {
        PixelSet set;
        for (int i = 0; i < 12; ++i)
            if (words[std::size_t(i)] == kInk) set.insert({i % 4, i / 4});
        return set;
    };
    auto clear = [&] { std::fill(words.begin(), words.end(), kPaper); };
    // A box covering the canvas, its border far away; the widest box there
    // is ends at -1, off the canvas.
    clear();
    FillRect(canvas, Rect{-5, -5, hi, hi}, kInk);
    EXPECT_EQ(inked().size(), 12u);
    clear();
    DrawRect(canvas, Rect{-5, -5, hi, hi}, kInk);
    FillRect(canvas, Rect{lo, lo, hi, hi}, kInk);
    EXPECT_TRUE(inked().empty());
    // The left column at x = 1, the right one past INT_MAX.
    clear();
    DrawRect(canvas, Rect{1, -1, hi, 3}, kInk);
    // Bottom edge -1 + 3 - 1 = 1: row 1 from x = 1 on; between the rows, (1, 0).
    EXPECT_EQ(inked(), (PixelSet{{1, 0}, {1, 1}, {2, 1}, {3, 1}}));
    clear();
    FillRect(canvas, Rect{hi, 0, hi, 3}, kInk);
    FillRect(canvas, Rect{lo, lo, 1, 1}, kInk);
    FillRect(canvas, Rect{2, 1, lo, 2}, kInk);
    EXPECT_TRUE(inked().empty());
    // The corner forms are what they were.
    clear();
    DrawRect(canvas, 2, 0, 0, 2, kInk);  // x1 > x2: the columns only
    EXPECT_EQ(inked(), (PixelSet{{0, 1}, {2, 1}}));
}

}  // namespace
