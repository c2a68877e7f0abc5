// DrawCircle and FillCircle. With dx = x - cx, dy = y - cy, M = max(|dx|, |dy|)
// and q = dx² + dy², the disc is q - M < r² and the outline is its part with
// r² <= q + M. Both conditions grow with |dx| on every row, so row |dy| = b
// holds the disc's run |dx| <= DiscReach(b) and, off it, the outline's runs
// HoleReach(b) < |dx| <= DiscReach(b). Each visible row's reaches are found
// in closed form (an exact integer square root) or, when the row before is
// near, by a few steps from its reaches: the work follows the visible rows,
// whatever the radius. A circle wholly on the screen is drawn by the midpoint
// walk, which plots the same set.
#include "display/raster.h"

#include "display/block.h"

#include <cmath>
#include <cstdint>

namespace {

using namespace raster;
using u64 = std::uint64_t;

// floor(sqrt(n)) exactly: the double's root corrected to the integer one.
u64 ISqrt(u64 n)
{
    constexpr u64 kMaxRoot = 0xFFFFFFFFu;
    u64 x = u64(std::sqrt(double(n)));
    if (x > kMaxRoot) x = kMaxRoot;
    while (x * x > n) --x;
    while (x < kMaxRoot && (x + 1) * (x + 1) <= n) ++x;
    return x;
}

// One circle of radius 1 <= r < 2^31; b = |dy| runs over 0..r. All sums stay
// below 2^63, so unsigned 64-bit arithmetic is exact.
struct Circle {
    u64 r2;

    static u64 Max(u64 a, u64 b) { return a > b ? a : b; }
    bool InDisc(i64 a, i64 b) const
    {
        return u64(a) * u64(a) + u64(b) * u64(b) - Max(u64(a), u64(b)) < r2;
    }
    bool InHole(i64 a, i64 b) const  // strictly inside the outline
    {
        return u64(a) * u64(a) + u64(b) * u64(b) + Max(u64(a), u64(b)) < r2;
    }

    // Largest a >= 0 with a² + b² - max(a, b) < r².
    i64 DiscReach(i64 b) const
    {
        const u64 k = r2 - u64(b) * u64(b);                        // >= 0 as b <= r
        if (InDisc(b, b)) return i64((ISqrt(4 * k - 3) + 1) / 2);  // a >= b: a(a-1) < k
        return i64(ISqrt(k + u64(b) - 1));                         // a < b: a² < k + b
    }
    // Largest a >= 0 with a² + b² + max(a, b) < r², or -1 when there is none.
    i64 HoleReach(i64 b) const
    {
        const i64 k = i64(r2 - u64(b) * u64(b));
        if (InHole(b, b)) return i64((ISqrt(4 * u64(k) - 3) - 1) / 2);  // a >= b: a(a+1) < k
        if (k - b <= 0) return -1;                                      // a < b: a² < k - b
        return i64(ISqrt(u64(k - b - 1)));
    }

    // The reach for row b from `near`, the reach of the row before: a few
    // steps when it is close, else the closed form.
    i64 NextDiscReach(i64 near, i64 b) const
    {
        for (int step = 0; step < 4; ++step) {
            if (InDisc(near + 1, b))
                ++near;
            else if (!InDisc(near, b))
                --near;
            else
                return near;
        }
        return DiscReach(b);
    }
    i64 NextHoleReach(i64 near, i64 b) const
    {
        for (int step = 0; step < 4; ++step) {
            if (InHole(near + 1, b))
                ++near;
            else if (near >= 0 && !InHole(near, b))
                --near;
            else
                return near;
        }
        return HoleReach(b);
    }
};

bool WhollyOnScreen(const Target& t, i64 cx, i64 cy, i64 r)
{
    return cx - r >= 0 && cx + r < t.width && cy - r >= 0 && cy + r < t.height;
}

// The midpoint walk over the octant 0 <= x <= y, mirrored eight ways with no
// bounds tests; the axis and diagonal points, which mirror onto themselves,
// are written once.
void MidpointOutline(const Target& t, i64 cx, i64 cy, i64 r, Color color)
{
    const std::uint32_t word = color.argb;
    Color* centre = t.pixels + cy * t.width + cx;
    const i64 w = t.width;
    centre[r * w].argb = word;
    centre[-r * w].argb = word;
    centre[r].argb = word;
    centre[-r].argb = word;
    i64 x = 0, y = r, d = 1 - r;
    for (;;) {
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
        if (x > y) return;
        const i64 xw = x * w, yw = y * w;
        centre[yw + x].argb = word;
        centre[yw - x].argb = word;
        centre[-yw + x].argb = word;
        centre[-yw - x].argb = word;
        if (x == y) return;
        centre[xw + y].argb = word;
        centre[xw - y].argb = word;
        centre[-xw + y].argb = word;
        centre[-xw - y].argb = word;
    }
}

// Calls row(y, b, circle) for each visible row y, b = |y - cy|.
template <typename RowFn> void VisibleRows(const Target& t, i64 cy, i64 r, RowFn row)
{
    const i64 top = std::max<i64>(cy - r, 0);
    const i64 bottom = std::min<i64>(cy + r, t.height - 1);
    for (i64 y = top; y <= bottom; ++y) row(y, y < cy ? cy - y : y - cy);
}

// r = 0 and r < 0, shared by both calls; true when the circle is done.
bool Trivial(const Target& t, i64 cx, i64 cy, i64 r, Color color)
{
    if (r > 0) return false;
    if (r == 0 && cx >= 0 && cx < t.width && cy >= 0 && cy < t.height)
        t.pixels[cy * t.width + cx] = color;
    return true;
}

}  // namespace

void DrawCircle(int cx, int cy, int r, Color color)
{
    Target t;
    if (!GetTarget(t) || Trivial(t, cx, cy, r, color)) return;
    if (WhollyOnScreen(t, cx, cy, r)) {
        MidpointOutline(t, cx, cy, r, color);
        return;
    }
    const Circle circle{u64(r) * u64(r)};
    i64 outer = -1, inner = -2;  // no row yet
    VisibleRows(t, cy, r, [&](i64 y, i64 b) {
        outer = outer < 0 ? circle.DiscReach(b) : circle.NextDiscReach(outer, b);
        inner = inner < -1 ? circle.HoleReach(b) : circle.NextHoleReach(inner, b);
        if (inner < 0) {
            Span(t, y, cx - outer, cx + outer + 1, color);
            return;
        }
        Span(t, y, cx - outer, cx - inner, color);
        Span(t, y, cx + inner + 1, cx + outer + 1, color);
    });
}

void FillCircle(int cx, int cy, int r, Color color)
{
    Target t;
    if (!GetTarget(t) || Trivial(t, cx, cy, r, color)) return;
    const Circle circle{u64(r) * u64(r)};
    i64 reach = -1;
    VisibleRows(t, cy, r, [&](i64 y, i64 b) {
        reach = reach < 0 ? circle.DiscReach(b) : circle.NextDiscReach(reach, b);
        Span(t, y, cx - reach, cx + reach + 1, color);
    });
}
