// Collisions against the pixels drawn: every Overlaps pair against the sets
// FillRect and FillCircle write on a canvas, brute force over small shapes
// and, at the ints' ends, the disc's closed form; SpritesOverlap against a
// pixel-by-pixel search; MoveBox against a box stepped one pixel at a time.
#include "display/raster.h"
#include "game/collide.h"
#include "tests/support/raster_reference.h"

#include <gtest/gtest.h>

#include <bitset>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using raster_reference::DiscHas;
using i64 = std::int64_t;

// Shapes drawn on a 40 x 40 canvas whose pixel (20, 20) is the point (0, 0).
constexpr int kSide = 40, kOrigin = 20;
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;
using Pixels = std::bitset<kPixels>;

template <class Draw> Pixels Drawn(Draw draw)
{
    std::vector<Color> words(kPixels, Color(0u));
    draw(Canvas{words.data(), kSide, kSide, kSide, DrawMode::Copy});
    Pixels set;
    for (std::size_t i = 0; i < kPixels; ++i) set[i] = words[i].argb != 0;
    return set;
}
Pixels Of(const Circle& c)
{
    return Drawn([&](const Canvas& canvas) {
        FillCircle(canvas, c.x + kOrigin, c.y + kOrigin, c.r, Color(255, 255, 255));
    });
}
Pixels Of(const Rect& r)
{
    return Drawn([&](const Canvas& canvas) {
        FillRect(canvas, r.Moved(kOrigin, kOrigin), Color(255, 255, 255));
    });
}

std::vector<Circle> SmallCircles()
{
    std::vector<Circle> circles;
    for (int y = -5; y <= 5; ++y)
        for (int x = -5; x <= 5; ++x)
            for (int r = -1; r <= 6; ++r) circles.push_back({x, y, r});
    return circles;
}
std::vector<Rect> SmallRects()
{
    std::vector<Rect> rects;
    for (int y = -7; y <= 6; y += 2)
        for (int x = -7; x <= 6; x += 2)
            for (int w = -1; w <= 5; ++w)
                for (int h = -1; h <= 5; ++h) rects.push_back({x, y, w, h});
    return rects;
}

TEST(Overlaps, EveryPairAgreesWithTheDrawnPixels)
{
    const std::vector<Circle> circles = SmallCircles();
    const std::vector<Rect> rects = SmallRects();
    std::vector<Pixels> circlePixels, rectPixels;
    for (const Circle& c : circles) circlePixels.push_back(Of(c));
    for (const Rect& r : rects) rectPixels.push_back(Of(r));
    int wrong = 0;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const Circle& a = circles[i];
        for (std::size_t j = 0; j < circles.size(); ++j) {
            const bool expected = (circlePixels[i] & circlePixels[j]).any();
            if (Overlaps(a, circles[j]) != expected && ++wrong < 10)
                ADD_FAILURE() << "circles " << a.x << "," << a.y << " r " << a.r << " and "
                              << circles[j].x << "," << circles[j].y << " r " << circles[j].r;
        }
        for (std::size_t j = 0; j < rects.size(); ++j) {
            const Rect& r = rects[j];
            const bool expected = (circlePixels[i] & rectPixels[j]).any();
            if ((Overlaps(a, r) != expected || Overlaps(r, a) != expected) && ++wrong < 10)
                ADD_FAILURE() << "circle " << a.x << "," << a.y << " r " << a.r << " and rect "
                              << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
        for (int p = 0; p < kSide * kSide; ++p) {
            const Point point{p % kSide - kOrigin, p / kSide - kOrigin};
            const bool expected = circlePixels[i][std::size_t(p)];
            if ((Overlaps(point, a) != expected || Overlaps(a, point) != expected ||
                 a.Contains(point) != expected) &&
                ++wrong < 10)
                ADD_FAILURE() << "circle " << a.x << "," << a.y << " r " << a.r << " and point "
                              << point.x << "," << point.y;
        }
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = 0; j < rects.size(); j += 7) {
            const bool expected = (rectPixels[i] & rectPixels[j]).any();
            if (Overlaps(rects[i], rects[j]) != expected && ++wrong < 10)
                ADD_FAILURE() << i << " " << j;
        }
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (int p = 0; p < kSide * kSide; ++p) {
            const Point point{p % kSide - kOrigin, p / kSide - kOrigin};
            const bool expected = rectPixels[i][std::size_t(p)];
            if ((Overlaps(point, rects[i]) != expected || Overlaps(rects[i], point) != expected) &&
                ++wrong < 10)
                ADD_FAILURE() << "rect " << i << " and point " << point.x << "," << point.y;
        }
    EXPECT_EQ(wrong, 0);
}

// Larger circles, placed all but touching (where the centres' distance
// decides nothing and the rows are looked at), against the disc's closed
// form over the smaller one's box.
TEST(Overlaps, NearlyTouchingCirclesAgainstTheClosedForm)
{
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        const int r1 = int(random() % 40), r2 = int(random() % 40);
        const double angle = double(random() % 3600) / 10.0 * 3.14159265358979 / 180.0;
        const double d = r1 + r2 - 2.0 + double(random() % 500) / 100.0;
        const Circle a{int(random() % 7) - 3, int(random() % 7) - 3, r1};
        const Circle b{a.x + int(std::lround(d * std::cos(angle))),
                       a.y + int(std::lround(d * std::sin(angle))), r2};
        const Circle& small = r1 < r2 ? a : b;
        const Circle& large = r1 < r2 ? b : a;
        bool expected = false;
        for (i64 y = small.y - small.r; y <= small.y + small.r && !expected; ++y)
            for (i64 x = small.x - small.r; x <= small.x + small.r && !expected; ++x)
                expected = DiscHas(small.x, small.y, small.r, x, y) &&
                           DiscHas(large.x, large.y, large.r, x, y);
        EXPECT_EQ(Overlaps(a, b), expected)
            << a.x << "," << a.y << " r " << a.r << " and " << b.x << "," << b.y << " r " << b.r;
        EXPECT_EQ(Overlaps(b, a), expected);
    }
}

// The largest |dx| on a disc's row y by bisection on the closed form, or -1.
i64 ModelReach(const Circle& c, i64 y)
{
    if (!DiscHas(c.x, c.y, c.r, c.x, y)) return -1;
    i64 in = 0, out = i64(c.r) + 1;
    while (out - in > 1) {
        const i64 mid = (in + out) / 2;
        (DiscHas(c.x, c.y, c.r, c.x + mid, y) ? in : out) = mid;
    }
    return in;
}

// Large circles all but touching, where only the rows near the contact are
// looked at: against every shared row's reaches from the closed form.
TEST(Overlaps, NearlyTouchingLargeCircles)
{
    std::mt19937 random(3);
    for (int i = 0; i < 120; ++i) {
        const int r1 = 1025 + int(random() % 400), r2 = 1025 + int(random() % 3000);
        const double angle = double(random() % 3600) / 10.0 * 3.14159265358979 / 180.0;
        const double d = r1 + r2 - 2.0 + double(random() % 400) / 100.0;
        const Circle a{int(random() % 2001) - 1000, int(random() % 2001) - 1000, r1};
        const Circle b{a.x + int(std::lround(d * std::cos(angle))),
                       a.y + int(std::lround(d * std::sin(angle))), r2};
        bool expected = false;
        const i64 dx = std::abs(i64(a.x) - b.x);
        for (i64 y = std::max(a.y - r1, b.y - r2); y <= std::min(a.y + r1, b.y + r2) && !expected;
             ++y) {
            const i64 ra = ModelReach(a, y), rb = ModelReach(b, y);
            expected = ra >= 0 && rb >= 0 && ra + rb >= dx;
        }
        EXPECT_EQ(Overlaps(a, b), expected)
            << a.x << "," << a.y << " r " << a.r << " and " << b.x << "," << b.y << " r " << b.r;
        EXPECT_EQ(Overlaps(b, a), expected);
    }
}

// At the ints' ends: small rects placed across a huge circle's edge, against
// the closed form; circles side by side whose widest rows just meet or miss.
TEST(Overlaps, TheIntsEnds)
{
    const int lo = INT_MIN, hi = INT_MAX;
    const Circle huge[] = {
        {0, 0, hi}, {lo, lo, hi}, {hi, hi, hi}, {lo, hi, hi - 7}, {hi, 0, 1 << 20}};
    for (const Circle& c : huge)
        for (int step = 0; step < 17; ++step) {
            const double turn = step * 0.37;
            // The edge's pixel on this bearing, then 3 x 3 rects around it.
            const i64 ex = c.x + i64(std::llround(double(c.r) * std::cos(turn)));
            const i64 ey = c.y + i64(std::llround(double(c.r) * std::sin(turn)));
            for (i64 oy = -4; oy <= 4; ++oy)
                for (i64 ox = -4; ox <= 4; ++ox) {
                    const i64 x = ex + ox, y = ey + oy;
                    if (x < lo || x > hi - 3 || y < lo || y > hi - 3) continue;
                    const Rect rect{int(x), int(y), 3, 3};
                    bool expected = false;
                    for (i64 py = y; py < y + 3; ++py)
                        for (i64 px = x; px < x + 3; ++px)
                            expected = expected || DiscHas(c.x, c.y, c.r, px, py);
                    ASSERT_EQ(Overlaps(c, rect), expected)
                        << c.x << "," << c.y << " r " << c.r << " rect " << x << "," << y;
                    ASSERT_EQ(c.Contains(Point{int(x), int(y)}), DiscHas(c.x, c.y, c.r, x, y));
                }
        }
    // Row y is the widest of both, reaching r to either side: they meet
    // exactly when r1 + r2 >= the centres' distance.
    EXPECT_FALSE(Overlaps(Circle{lo, 5, hi}, Circle{hi, 5, hi}));     // 2^32 - 2 < 2^32 - 1
    EXPECT_TRUE(Overlaps(Circle{lo + 1, 5, hi}, Circle{hi, 5, hi}));  // equal
    EXPECT_TRUE(Overlaps(Circle{lo, lo, hi}, Rect{lo, lo, hi, hi}));
    EXPECT_FALSE(Overlaps(Circle{lo, lo, 0}, Rect{lo + 1, lo, hi, hi}));
    EXPECT_TRUE(Overlaps(Circle{hi, hi, 0}, Point{hi, hi}));
    EXPECT_FALSE(Overlaps(Circle{hi, hi, lo}, Point{hi, hi}));    // a negative radius is nothing
    EXPECT_FALSE(Overlaps(Circle{0, 0, hi}, Rect{0, 0, lo, 5}));  // nor is an empty rect
}

// A canvas of w x h (stride w + 3, a region's gap) with about one pixel in
// `sparse` visible, alpha 1..255 (1 must count).
struct Sprite {
    std::vector<Color> words;
    Canvas canvas;
};
// cppcheck-suppress constParameter ; drawing numbers changes the generator
Sprite RandomSprite(std::mt19937& random, int w, int h, int sparse)
{
    Sprite s;
    const int stride = w + 3;
    s.words.assign(std::size_t(stride) * std::size_t(h), Color(0x00FFFFFFu));  // white, transparent
    for (Color& c : s.words)
        if (int(random() % std::uint32_t(sparse)) == 0)
            c = Color(std::uint32_t(1 + random() % 255) << 24 | 0x123456u);
    s.canvas = Canvas{s.words.data(), w, h, stride, DrawMode::Blend};
    return s;
}

TEST(SpritesOverlap, AgreesWithAPixelByPixelSearch)
{
    std::mt19937 random(11);
    for (int i = 0; i < 4000; ++i) {
        const Sprite a = RandomSprite(random, 1 + int(random() % 40), 1 + int(random() % 12),
                                      1 + int(random() % 60));
        const Sprite b = RandomSprite(random, 1 + int(random() % 40), 1 + int(random() % 12),
                                      1 + int(random() % 60));
        const int ax = int(random() % 50) - 25, ay = int(random() % 20) - 10;
        const int bx = int(random() % 50) - 25, by = int(random() % 20) - 10;
        bool expected = false;
        Point where{};
        for (int y = -40; y < 40 && !expected; ++y)
            for (int x = -80; x < 80 && !expected; ++x) {
                const int pax = x - ax, pay = y - ay, pbx = x - bx, pby = y - by;
                if (pax < 0 || pay < 0 || pax >= a.canvas.width || pay >= a.canvas.height ||
                    pbx < 0 || pby < 0 || pbx >= b.canvas.width || pby >= b.canvas.height)
                    continue;
                if (a.canvas.Row(pay)[pax].Alpha() > 0 && b.canvas.Row(pby)[pbx].Alpha() > 0) {
                    expected = true;
                    where = {x, y};
                }
            }
        Point first{-999, -999};
        ASSERT_EQ(SpritesOverlap(a.canvas, ax, ay, b.canvas, bx, by, &first), expected) << i;
        ASSERT_EQ(SpritesOverlap(a.canvas, ax, ay, b.canvas, bx, by), expected) << i;
        if (expected) {
            EXPECT_EQ(first.x, where.x) << i;
            EXPECT_EQ(first.y, where.y) << i;
        } else {
            EXPECT_EQ(first.x, -999) << "left alone when they do not meet";
        }
    }
}

TEST(SpritesOverlap, EmptyCanvasesAndTheIntsEnds)
{
    std::vector<Color> words(std::size_t(64) * 2, Color(255, 255, 255));
    const Canvas opaque{words.data(), 64, 2, 64, DrawMode::Copy};
    Point first{};
    EXPECT_FALSE(SpritesOverlap(opaque, 0, 0, Canvas{}, 0, 0, &first));
    EXPECT_FALSE(SpritesOverlap(Canvas{words.data(), 0, 2, 64}, 0, 0, opaque, 0, 0));
    EXPECT_FALSE(SpritesOverlap(opaque, INT_MIN, 0, opaque, INT_MAX, 0));
    EXPECT_TRUE(
        SpritesOverlap(opaque, INT_MAX - 63, INT_MAX - 1, opaque, INT_MAX, INT_MAX, &first));
    EXPECT_EQ(first.x, INT_MAX);
    EXPECT_EQ(first.y, INT_MAX);
    // Past INT_MAX, the first point is held at INT_MAX.
    EXPECT_TRUE(SpritesOverlap(opaque, INT_MAX, INT_MAX, opaque, INT_MAX, INT_MAX, &first));
    EXPECT_EQ(first.x, INT_MAX);
    EXPECT_TRUE(SpritesOverlap(opaque, INT_MIN, INT_MIN, opaque, INT_MIN, INT_MIN + 1, &first));
    EXPECT_EQ(first.x, INT_MIN);
    EXPECT_EQ(first.y, INT_MIN + 1);
}

// The model: the box stepped one pixel at a time along x, then y, each step
// taken only when no solid overlaps it more than at the start of that axis's
// move.
i64 Shared(const Rect& a, const Rect& b)
{
    const Rect meet = a.Intersection(b);
    return meet.Empty() ? 0 : i64(meet.w) * meet.h;
}
BoxMove Stepped(Rect box, int dx, int dy, const std::vector<Rect>& solids)
{
    BoxMove result;
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<i64> start;
        start.reserve(solids.size());
        for (const Rect& s : solids) start.push_back(Shared(box, s));
        const int d = axis == 0 ? dx : dy, step = d > 0 ? 1 : -1;
        for (int moved = 0; moved != d; moved += step) {
            const Rect next = axis == 0 ? box.Moved(step, 0) : box.Moved(0, step);
            bool deeper = false;
            for (std::size_t i = 0; i < solids.size(); ++i)
                deeper = deeper || Shared(next, solids[i]) > start[i];
            if (deeper) {
                (axis == 0 ? (d > 0 ? result.right : result.left)
                           : (d > 0 ? result.down : result.up)) = true;
                break;
            }
            box = next;
        }
    }
    result.box = box;
    return result;
}

TEST(MoveBox, AgreesWithAStepByStepModel)
{
    std::mt19937 random(5);
    auto any = [&](int lo, int hi) { return lo + int(random() % std::uint32_t(hi - lo + 1)); };
    for (int i = 0; i < 20000; ++i) {
        std::vector<Rect> solids(std::size_t(any(0, 4)));
        for (Rect& s : solids) s = {any(-12, 12), any(-12, 12), any(-1, 8), any(-1, 8)};
        const Rect box{any(-8, 8), any(-8, 8), any(-1, 6), any(-1, 6)};
        const int dx = any(-20, 20), dy = any(-20, 20);
        const BoxMove expected = Stepped(box, dx, dy, solids);
        const BoxMove got = MoveBox(box, dx, dy, solids.data(), int(solids.size()));
        ASSERT_TRUE(got.box.x == expected.box.x && got.box.y == expected.box.y &&
                    got.box.w == box.w && got.box.h == box.h)
            << i << ": box " << box.x << "," << box.y << " " << box.w << "x" << box.h << " by "
            << dx << "," << dy << " went to " << got.box.x << "," << got.box.y << ", not "
            << expected.box.x << "," << expected.box.y;
        ASSERT_EQ(got.left, expected.left) << i;
        ASSERT_EQ(got.right, expected.right) << i;
        ASSERT_EQ(got.up, expected.up) << i;
        ASSERT_EQ(got.down, expected.down) << i;
    }
}

TEST(MoveBox, NoTunnellingOutOfSolidsAndTheIntsEnds)
{
    const int lo = INT_MIN, hi = INT_MAX;
    // A thin wall far along a huge move: stopped against it.
    const Rect wall{1000, -50, 1, 100};
    BoxMove m = MoveBox(Rect{0, 0, 10, 10}, hi, 0, &wall, 1);
    EXPECT_EQ(m.box.x, 990);
    EXPECT_TRUE(m.right);
    // Already inside a solid: out either way, never deeper.
    const Rect block{0, 0, 20, 20};
    m = MoveBox(Rect{-5, 5, 10, 10}, 3, 0, &block, 1);
    EXPECT_EQ(m.box.x, -5);
    EXPECT_TRUE(m.right);
    m = MoveBox(Rect{-5, 5, 10, 10}, -30, 30, &block, 1);
    EXPECT_EQ(m.box.x, -35);
    EXPECT_EQ(m.box.y, 35);
    EXPECT_FALSE(m.left || m.down);
    // The box stays within the ints, unblocked.
    m = MoveBox(Rect{hi - 5, lo + 5, 3, 3}, hi, lo, nullptr, 0);
    EXPECT_EQ(m.box.x, hi);
    EXPECT_EQ(m.box.y, lo);
    EXPECT_FALSE(m.right || m.up);
    // A solid past INT_MAX's edge, a box reaching it.
    const Rect far{hi, 0, hi, 10};
    m = MoveBox(Rect{hi - 100, 0, hi, 10}, 50, 0, &far, 1);
    EXPECT_EQ(m.box.x, hi - 100);  // already in it from the left: no deeper
    EXPECT_TRUE(m.right);
    // Empty solids and boxes, null and negative counts.
    const Rect empty{0, 0, 0, 100};
    m = MoveBox(Rect{-10, 0, 5, 5}, 20, 0, &empty, 1);
    EXPECT_EQ(m.box.x, 10);
    m = MoveBox(Rect{-10, 0, 0, 5}, 20, 0, &block, 1);
    EXPECT_EQ(m.box.x, 10);
    m = MoveBox(Rect{-10, 0, 5, 5}, 20, 0, &block, -1);
    EXPECT_EQ(m.box.x, 10);
}

}  // namespace
