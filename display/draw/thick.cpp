// The thick outlines and lines: DrawRect with a width, DrawThickLine and
// DrawPolyline. A rectangle's band is four blocks that never overlap. A
// capsule is drawn by rows: its row y is one run (it is convex), the union
// of the runs of its two end discs and of the band between them, each found
// in closed form with exact integer arithmetic:
//   disc at (xc, yc):  4 ((x - xc)² + (y - yc)²) <= w²
//   band:              0 <= (x - x1) dx + (y - y1) dy <= dx² + dy²  and
//                      |(x - x1) dy - (y - y1) dx| <= H,
// with H the largest integer whose 4H² <= w² (dx² + dy²). Near coordinates
// work in 64 bits, far ones (any int) in 128; the work follows the rows.
#include "display/draw/screen_canvas.h"
#include "display/raster.h"

#include "display/draw/isqrt.h"
#include "display/pixels/block.h"
#include "display/pixels/offset.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace raster;
using u64 = std::uint64_t;
__extension__ typedef __int128 i128;

template <class Int> Int FloorDiv(Int a, Int b)  // b > 0
{
    const Int q = a / b;
    return a % b != 0 && a < 0 ? q - 1 : q;
}
template <class Int> Int CeilDiv(Int a, Int b)  // b > 0
{
    const Int q = a / b;
    return a % b != 0 && a > 0 ? q + 1 : q;
}

// Int is i64 when every coordinate and the width are below kNear (then
// every term below stays under 2^61), i128 otherwise.
constexpr i64 kNear = i64(1) << 28;

template <class Int> class Capsule {
public:
    Capsule(i64 x1, i64 y1, i64 x2, i64 y2, i64 width)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2), dx_(x2 - x1), dy_(y2 - y1), w2_(width * width),
          half_(width / 2), length2_(Int(dx_) * dx_ + Int(dy_) * dy_),
          band_(ISqrt(u128(w2_) * u128(length2_) / 4))
    {
    }

    i64 Top() const { return std::min(y1_, y2_) - half_; }
    i64 Bottom() const { return std::max(y1_, y2_) + half_; }

    // Row y's run, left <= x <= right cut to -1 .. limit; false when empty.
    bool Row(i64 y, i64 limit, i64& left, i64& right) const
    {
        Int lo = kNone, hi = -kNone;
        Disc(x1_, y - y1_, lo, hi);
        Disc(x2_, y - y2_, lo, hi);
        if (length2_ > 0) {
            // In x' = x - x1: the slab's and the band's bounds on x'.
            const Int yo = y - y1_;
            Int from = -kNone, to = kNone;
            Between(dx_, yo * dy_, 0, length2_, from, to);
            Between(dy_, -yo * dx_, -Int(band_), Int(band_), from, to);
            if (from <= to) {
                lo = std::min(lo, x1_ + from);
                hi = std::max(hi, x1_ + to);
            }
        }
        if (lo > hi) return false;
        left = i64(std::max<Int>(lo, -1));
        right = i64(std::min<Int>(hi, limit));
        return true;
    }

private:
    // Beyond any bound a row can have.
    static constexpr Int kNone = Int(1) << 62;

    void Disc(i64 xc, i64 v, Int& lo, Int& hi) const
    {
        if (v < -half_ || v > half_) return;
        const i64 k = ISqrt(u64((w2_ - 4 * v * v) / 4));
        lo = std::min<Int>(lo, xc - k);
        hi = std::max<Int>(hi, xc + k);
    }
    // Narrows from..to to the x' with low <= x' * coefficient + c <= high.
    static void Between(Int coefficient, Int c, Int low, Int high, Int& from, Int& to)
    {
        if (coefficient == 0) {
            if (c < low || c > high) from = kNone;  // no x' at all
            return;
        }
        if (coefficient < 0) {
            coefficient = -coefficient;
            c = -c;
            std::swap(low, high);
            low = -low;
            high = -high;
        }
        from = std::max(from, CeilDiv(low - c, coefficient));
        to = std::min(to, FloorDiv(high - c, coefficient));
    }

    i64 x1_, y1_, x2_, y2_, dx_, dy_, w2_, half_;
    Int length2_;
    i64 band_;
};

bool Near(i64 v) { return v > -kNear && v < kNear; }

template <class Int, class Pen>
void ThickLine(const Target& t, const Capsule<Int>& capsule, Pen pen)
{
    const i64 top = std::max<i64>(capsule.Top(), 0);
    const i64 bottom = std::min<i64>(capsule.Bottom(), t.height - 1);
    i64 left, right;
    for (i64 y = top; y <= bottom; ++y)
        if (capsule.Row(y, t.width, left, right)) Span(t, y, left, right + 1, pen);
}

// Each row: the runs of the capsules that reach it, sorted and merged, so
// that no pixel is written twice. The capsules are taken in order of their
// top rows and dropped past their bottom ones, so a row visits only its own.
template <class Int, class Pen>
void Polyline(const Target& t, const Point* points, int count, i64 width, Pen pen)
{
    // One point is a dot: a segment from it to itself.
    const int segments = count == 1 ? 1 : count - 1;
    std::vector<Capsule<Int>> capsules;
    capsules.reserve(std::size_t(segments));
    i64 top = std::numeric_limits<i64>::max(), bottom = std::numeric_limits<i64>::min();
    for (int i = 0; i < segments; ++i) {
        const Point a = points[i], b = points[count == 1 ? i : i + 1];
        capsules.emplace_back(a.x, a.y, b.x, b.y, width);
        top = std::min(top, capsules.back().Top());
        bottom = std::max(bottom, capsules.back().Bottom());
    }
    std::sort(capsules.begin(), capsules.end(),
              [](const Capsule<Int>& a, const Capsule<Int>& b) { return a.Top() < b.Top(); });
    top = std::max<i64>(top, 0);
    bottom = std::min<i64>(bottom, t.height - 1);
    std::vector<const Capsule<Int>*> active;
    std::vector<std::pair<i64, i64>> runs;
    std::size_t next = 0;
    for (i64 y = top; y <= bottom; ++y) {
        for (; next < capsules.size() && capsules[next].Top() <= y; ++next)
            active.push_back(&capsules[next]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const Capsule<Int>* c) { return c->Bottom() < y; }),
                     active.end());
        runs.clear();
        i64 left, right;
        for (const Capsule<Int>* c : active)
            if (c->Row(y, t.width, left, right)) runs.push_back({left, right});
        std::sort(runs.begin(), runs.end());
        for (std::size_t i = 0; i < runs.size();) {
            const i64 from = runs[i].first;
            i64 to = runs[i].second;
            for (++i; i < runs.size() && runs[i].first <= to + 1; ++i)
                to = std::max(to, runs[i].second);
            Span(t, y, from, to + 1, pen);
        }
    }
}

}  // namespace

void DrawRect(const Canvas& canvas, int x1, int y1, int x2, int y2, int width, Color color)
{
    if (!Unshift(canvas, x1, y1, x2, y2)) return;
    Target t;
    if (!GetTarget(canvas, t) || width < 1 || x1 > x2 || y1 > y2) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        // Whole rows at the top and the bottom, then the two side bands
        // between them.
        const i64 right = i64(x2) + 1, bottom = i64(y2) + 1;
        const i64 topEnd = std::min(i64(y1) + width, bottom);
        const i64 bottomStart = std::max(bottom - width, topEnd);
        const i64 leftEnd = std::min(i64(x1) + width, right);
        const i64 rightStart = std::max(right - width, leftEnd);
        Block(t, x1, y1, right, topEnd, pen);
        Block(t, x1, topEnd, leftEnd, bottomStart, pen);
        Block(t, rightStart, topEnd, right, bottomStart, pen);
        Block(t, x1, bottomStart, right, bottom, pen);
    });
}

void DrawThickLine(const Canvas& canvas, int x1, int y1, int x2, int y2, int width, Color color)
{
    if (!Unshift(canvas, x1, y1, x2, y2)) return;
    Target t;
    if (!GetTarget(canvas, t) || width < 1) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        if (Near(x1) && Near(y1) && Near(x2) && Near(y2) && Near(width))
            ThickLine(t, Capsule<i64>(x1, y1, x2, y2, width), pen);
        else
            ThickLine(t, Capsule<i128>(x1, y1, x2, y2, width), pen);
    });
}

void DrawPolyline(const Canvas& canvas, const Point* points, int count, int width, Color color)
{
    std::vector<Point> moved;
    points = UnshiftPoints(canvas, points, count, moved);
    Target t;
    if (!GetTarget(canvas, t) || points == nullptr || count < 1 || width < 1) return;
    bool near = Near(width);
    for (int i = 0; i < count; ++i) near = near && Near(points[i].x) && Near(points[i].y);
    WithPen(canvas.mode, color, [=](auto pen) {
        if (near)
            Polyline<i64>(t, points, count, width, pen);
        else
            Polyline<i128>(t, points, count, width, pen);
    });
}

// The forms without a canvas: thin wrappers that draw into the screen.
void DrawRect(int x1, int y1, int x2, int y2, int width, Color color)
{
    DrawRect(ScreenCanvas("DrawRect"), x1, y1, x2, y2, width, color);
}
void DrawThickLine(int x1, int y1, int x2, int y2, int width, Color color)
{
    DrawThickLine(ScreenCanvas("DrawThickLine"), x1, y1, x2, y2, width, color);
}
void DrawPolyline(const Point* points, int count, int width, Color color)
{
    DrawPolyline(ScreenCanvas("DrawPolyline"), points, count, width, color);
}
