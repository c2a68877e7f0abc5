// The shapes' overlaps, by rows. FillCircle's disc holds on row |dy| = b the
// offsets |dx| <= Reach(b), and Reach falls as b grows: a circle meets a
// rect exactly when its widest row among the rect's rows meets the rect's
// columns, one row to look at. Two circles meet exactly when some shared row
// has reach1 + reach2 >= |cx1 - cx2|; the distance of the centres settles
// all but the near-touching cases at once, and those are looked at row by
// row: the smaller circle's rows, or for two large circles only the rows
// where they can touch.
#include "game/collide.h"

#include "display/draw/isqrt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;
using raster::u128;

// FillCircle's disc of radius r >= 0 (display/draw/circle.cpp's rule).
struct Disc {
    i64 x, y, r;
    u64 r2;

    explicit Disc(const Circle& c) : x(c.x), y(c.y), r(c.r), r2(u64(i64(c.r) * c.r)) {}

    static u64 Square(u64 a) { return a * a; }
    bool InDisc(u64 a, u64 b) const { return Square(a) + Square(b) - std::max(a, b) < r2; }

    // The largest |dx| on row |dy| = b, or -1 when that row holds none.
    i64 Reach(u64 b) const
    {
        if (b > u64(r)) return -1;
        if (r == 0) return 0;
        const u64 k = r2 - Square(b);
        if (InDisc(b, b)) return (raster::ISqrt(4 * k - 3) + 1) / 2;  // a >= b: a(a - 1) < k
        return raster::ISqrt(k + b - 1);                              // a < b: a² < k + b
    }
    i64 ReachAtRow(i64 row) const { return Reach(u64(row < y ? y - row : row - y)); }
};

i64 Abs(i64 v) { return v < 0 ? -v : v; }

}  // namespace

bool Circle::Contains(Point p) const
{
    if (r < 0) return false;
    const Disc disc(*this);
    const i64 reach = disc.ReachAtRow(p.y);
    return reach >= 0 && Abs(i64(p.x) - x) <= reach;
}

bool Overlaps(const Rect& a, const Rect& b) { return a.Overlaps(b); }

bool Overlaps(const Circle& circle, const Rect& rect)
{
    if (circle.r < 0 || rect.Empty()) return false;
    const Disc disc(circle);
    // The rect's row nearest the centre is the circle's widest there.
    const i64 row = std::clamp<i64>(disc.y, rect.y, rect.Bottom() - 1);
    const i64 reach = disc.ReachAtRow(row);
    return reach >= 0 && disc.x - reach < rect.Right() && rect.x <= disc.x + reach;
}
bool Overlaps(const Rect& rect, const Circle& circle) { return Overlaps(circle, rect); }

namespace {

// The rows of two large circles' near-touching pixels, cut to [top, bottom]:
// every pixel of a disc lies within R = r + 1/2 of its centre (q < r² + r),
// so a shared one lies in the lens of those two discs, a sliver across the
// line of centres at most 3.5 wide. The lens is worked out in long double;
// the margin dwarfs its rounding.
void LensRows(const Disc& one, const Disc& two, long double d, i64& top, i64& bottom)
{
    const long double r1 = (long double)(one.r) + 0.5L, r2 = (long double)(two.r) + 0.5L;
    const long double ux = (long double)(two.x - one.x) / d, uy = (long double)(two.y - one.y) / d;
    // Along the line of centres s from d - r2 to r1; across it within h.
    const long double near = d - r2, far = r1;
    const long double h1 = std::sqrt(std::max(0.0L, r1 * r1 - near * near));
    const long double h2 = std::sqrt(std::max(0.0L, r2 * r2 - (d - r1) * (d - r1)));
    const long double h = std::min(h1, h2) * std::fabs(ux);
    const long double lowest = std::min(near * uy, far * uy) - h,
                      highest = std::max(near * uy, far * uy) + h;
    const long double margin = 64 + (r1 + r2) * 1e-9L;
    top = std::max(top, one.y + i64(std::floor(lowest - margin)));
    bottom = std::min(bottom, one.y + i64(std::ceil(highest + margin)));
}

}  // namespace

bool Overlaps(const Circle& a, const Circle& b)
{
    if (a.r < 0 || b.r < 0) return false;
    const Disc one(a), two(b);
    i64 top = std::max(one.y - one.r, two.y - two.r);
    i64 bottom = std::min(one.y + one.r, two.y + two.r);
    if (top > bottom) return false;
    const i64 dx = Abs(one.x - two.x), dy = Abs(one.y - two.y);
    const u128 d2 = u128(u64(dx)) * u64(dx) + u128(u64(dy)) * u64(dy);
    // Every pixel of a disc lies within r + 1/2 of its centre: centres r1 +
    // r2 + 1 apart or more share none.
    const u64 apart = u64(one.r + two.r + 1);
    if (d2 >= u128(apart) * apart) return false;
    // Every lattice point within r of the centre is in the disc, and within
    // sqrt(2) / 2 of any point lies one: centres closer than r1 + r2 - 1.5
    // share one (both r >= 1).
    if (one.r >= 1 && two.r >= 1) {
        const u64 near = u64(2 * (one.r + two.r) - 3);
        if (4 * d2 < u128(near) * near) return true;
    }
    // All but touching: row by row where they may touch (a few rows of a
    // small circle; the lens for large ones).
    if (std::min(one.r, two.r) > 1024)
        LensRows(one, two, std::sqrt((long double)(d2)), top, bottom);
    for (i64 row = top; row <= bottom; ++row)
        if (one.ReachAtRow(row) + two.ReachAtRow(row) >= dx) return true;
    return false;
}

bool Overlaps(Point p, const Rect& rect) { return rect.Contains(p); }
bool Overlaps(const Rect& rect, Point p) { return rect.Contains(p); }
bool Overlaps(Point p, const Circle& circle) { return circle.Contains(p); }
bool Overlaps(const Circle& circle, Point p) { return circle.Contains(p); }

namespace {

// How far the box, along one axis [lo, hi), may move toward +axis (up to
// want >= 0) without overlapping the solid [solidLo, solidHi) more than it
// does: the overlap grows only while the box's front edge is inside the
// solid and its back edge short of the solid's.
i64 Allowed(i64 lo, i64 hi, i64 solidLo, i64 solidHi, i64 want)
{
    if (solidLo >= hi) return std::min(want, solidLo - hi);
    if (solidHi > lo && lo < solidLo && hi < solidHi) return 0;
    return want;
}

constexpr i64 kIntMin = -2147483647 - 1, kIntMax = 2147483647;

// One axis of MoveBox: the box moved by d along x (horizontal) or y.
Rect MoveAxis(Rect box, int d, bool horizontal, const Rect* solids, int count, bool& blocked)
{
    if (d == 0) return box;
    const i64 pos = horizontal ? box.x : box.y;
    const i64 size = horizontal ? box.w : box.h;
    const bool forward = d > 0;
    const i64 want = Abs(d);
    const i64 room = forward ? kIntMax - pos : pos - kIntMin;  // the box stays within the ints
    i64 go = std::min(want, room);
    for (int i = 0; i < count; ++i) {
        const Rect& s = solids[i];
        if (s.Empty()) continue;
        // Only solids sharing the box's rows (or columns) can stop it.
        const bool across = horizontal ? s.y < box.Bottom() && box.y < s.Bottom()
                                       : s.x < box.Right() && box.x < s.Right();
        if (!across) continue;
        const i64 lo = horizontal ? s.x : s.y, hi = lo + (horizontal ? s.w : s.h);
        const i64 allowed = forward ? Allowed(pos, pos + size, lo, hi, go)
                                    : Allowed(-(pos + size), -pos, -hi, -lo, go);
        if (allowed < go) {
            go = allowed;
            blocked = true;
        }
    }
    const int moved = int(forward ? go : -go);
    return horizontal ? box.Moved(moved, 0) : box.Moved(0, moved);
}

}  // namespace

BoxMove MoveBox(Rect box, int dx, int dy, const Rect* solids, int count)
{
    if (solids == nullptr || count < 1 || box.Empty()) count = 0;
    BoxMove result;
    bool blockedX = false, blockedY = false;
    result.box = MoveAxis(box, dx, true, solids, count, blockedX);
    result.box = MoveAxis(result.box, dy, false, solids, count, blockedY);
    result.left = blockedX && dx < 0;
    result.right = blockedX && dx > 0;
    result.up = blockedY && dy < 0;
    result.down = blockedY && dy > 0;
    return result;
}
