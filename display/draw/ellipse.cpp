// FillEllipse, DrawEllipse and the rings, and DrawCircle's ring, which is an
// ellipse's with rx == ry. Everything is drawn by rows: in the quadrant
// a, b >= 0 the fill's row b is |a| <= Reach(b), found in closed form or,
// when the row before is near, by a few exact steps from its reach. The
// outline's row b is the part of the fill's row not covered by row b + 1
// (|a| > Reach(b + 1)), and always its two ends; a ring's row is the outer
// fill's run minus the inner fill's.
//
// With A = rx² and B = ry², the two midpoint tests of a pixel (a, b) are,
// multiplied out by 4AB,
//   (a - 1/2, b) in E:  B (2a - 1)² + 4 A b² < 4AB
//   (a, b - 1/2) in E:  4 B a² + A (2b - 1)² < 4AB
// For radii below 2^31 and offsets within a radius + 1 every term is below
// 2^126, so unsigned 128-bit arithmetic decides them exactly.
#include "display/ellipse.h"
#include "display/draw/screen_canvas.h"
#include "display/raster.h"

#include "display/draw/isqrt.h"
#include "display/pixels/block.h"
#include "display/pixels/offset.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

using namespace raster;
using u64 = std::uint64_t;

// Wide is u64 when both radii are below kSmall (every term then stays
// below 2^62), u128 otherwise.
constexpr i64 kSmall = i64(1) << 14;

template <class Wide> class EllipseRows {
public:
    // 0 <= rx, ry < 2^31; with a radius of 0 the fill is a straight run.
    EllipseRows(i64 rx, i64 ry)
        : rx_(rx), ry_(ry), a_(Wide(rx) * Wide(rx)), b_(Wide(ry) * Wide(ry)), whole_(4 * a_ * b_)
    {
    }

    // Is (a, b) in the fill? 0 <= a <= rx + 1, 0 <= b <= ry + 1.
    bool Has(i64 a, i64 b) const
    {
        if (rx_ == 0 || ry_ == 0) return a <= rx_ && b <= ry_;
        const Wide side = a == 0 ? 1 : Square(2 * a - 1);
        if (b_ * side + 4 * a_ * Square(b) < whole_) return true;
        const Wide upper = b == 0 ? 1 : Square(2 * b - 1);
        return 4 * b_ * Square(a) + a_ * upper < whole_;
    }

    // Largest a >= 0 with (a, b) in the fill; -1 when row b (>= 0) is empty.
    i64 Reach(i64 b) const
    {
        if (b > ry_) return -1;
        if (rx_ == 0 || ry_ == 0) return rx_;
        // Second test: 4 B a² < A (4B - (2b - 1)²), true for a = 0 as b <= ry.
        const Wide upper = b == 0 ? 1 : Square(2 * b - 1);
        const Wide k2 = a_ * (4 * b_ - upper);
        i64 reach = ISqrt(Wide((k2 - 1) / (4 * b_)));
        // First test: (2a - 1)² B < 4 A (B - b²), none when b == ry.
        if (b < ry_) {
            const Wide k1 = 4 * a_ * (b_ - Square(b));
            const i64 t = ISqrt(Wide((k1 - 1) / b_));  // largest |2a - 1| that passes
            if (t >= 1) reach = std::max(reach, (t + 1) / 2);
        }
        return reach;
    }

    // Reach(b) from `near`, the reach of a row close by: a few steps, or
    // the closed form when it has moved further.
    i64 NextReach(i64 near, i64 b) const
    {
        if (b > ry_) return -1;
        for (int step = 0; step < 4; ++step) {
            if (Has(near + 1, b))
                ++near;
            else if (near >= 0 && !Has(near, b))
                --near;
            else
                return near;
        }
        return Reach(b);
    }

private:
    static Wide Square(i64 v) { return Wide(v) * Wide(v); }
    i64 rx_, ry_;
    Wide a_, b_, whole_;
};

// Reach of row b of an ellipse, carried from row to row.
template <class Wide> class RowWalker {
public:
    explicit RowWalker(const EllipseRows<Wide>& rows) : rows_(rows) {}
    i64 operator()(i64 b)
    {
        reach_ = reach_ < 0 ? rows_.Reach(b) : rows_.NextReach(reach_, b);
        return reach_;
    }

private:
    const EllipseRows<Wide>& rows_;
    i64 reach_ = -1;
};

// Calls draw(EllipseRows) with the narrowest arithmetic that is exact.
template <class Draw> void WithRows(i64 rx, i64 ry, Draw&& draw)
{
    if (rx < kSmall && ry < kSmall)
        draw(EllipseRows<u64>(rx, ry));
    else
        draw(EllipseRows<u128>(rx, ry));
}

// Row y's offsets inner < |a| <= outer around cx: one run when inner < 0.
template <class Pen> void Runs(const Target& t, i64 y, i64 cx, i64 inner, i64 outer, Pen pen)
{
    if (outer < 0) return;
    if (inner < 0) {
        Span(t, y, cx - outer, cx + outer + 1, pen);
        return;
    }
    Span(t, y, cx - outer, cx - inner, pen);
    Span(t, y, cx + inner + 1, cx + outer + 1, pen);
}

// The visible rows of an ellipse ry tall around cy, as y and b = |y - cy|.
template <class Row> void VisibleRows(const Target& t, i64 cy, i64 ry, Row&& row)
{
    const i64 top = std::max<i64>(cy - ry, 0), bottom = std::min<i64>(cy + ry, t.height - 1);
    for (i64 y = top; y <= bottom; ++y) row(y, y < cy ? cy - y : y - cy);
}

// The ring between the fills of (rx, ry) and (rx - width, ry - width).
void Ring(const Canvas& canvas, int cx, int cy, int rx, int ry, int width, Color color)
{
    if (!Unshift(canvas, cx, cy)) return;
    Target t;
    if (!GetTarget(canvas, t) || rx < 0 || ry < 0 || width < 1) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        const i64 irx = i64(rx) - width, iry = i64(ry) - width;
        const bool hollow = irx >= 0 && iry >= 0;
        // The inner radii are the smaller: their rows' arithmetic is the outer's.
        WithRows(rx, ry, [&](const auto& outer) {
            const std::decay_t<decltype(outer)> inner(hollow ? irx : 0, hollow ? iry : 0);
            RowWalker outerReach(outer), innerReach(inner);
            VisibleRows(t, cy, ry, [&](i64 y, i64 b) {
                const i64 in = hollow && b <= iry ? innerReach(b) : -1;
                Runs(t, y, cx, in, outerReach(b), pen);
            });
        });
    });
}

}  // namespace

void FillEllipse(const Canvas& canvas, int cx, int cy, int rx, int ry, Color color)
{
    if (!Unshift(canvas, cx, cy)) return;
    Target t;
    if (!GetTarget(canvas, t) || rx < 0 || ry < 0) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        WithRows(rx, ry, [&](const auto& rows) {
            // Rows cy - b and cy + b share a reach: each b's is found once,
            // b running over the visible rows of either half.
            // The b of each half's visible rows, cut to 0..ry; where both
            // halves show any, their ranges meet (both hold b = 0 or touch).
            i64 from = i64(ry) + 1, to = -1;
            const i64 halves[2][2] = {{i64(cy) - (t.height - 1), cy},
                                      {-i64(cy), t.height - 1 - i64(cy)}};
            for (const auto& half : halves) {
                const i64 lo = std::max<i64>(half[0], 0), hi = std::min<i64>(half[1], ry);
                if (lo > hi) continue;
                from = std::min(from, lo);
                to = std::max(to, hi);
            }
            // b grows, so the reach only shrinks: a few steps down, or the
            // closed form when it falls further.
            i64 r = from <= to ? rows.Reach(from) : -1;
            for (i64 b = from; b <= to; ++b) {
                int steps = 0;
                while (steps < 4 && !rows.Has(r, b)) --r, ++steps;
                if (steps == 4 && !rows.Has(r, b)) r = rows.Reach(b);
                if (cy - b >= 0 && cy - b < t.height) Runs(t, cy - b, cx, -1, r, pen);
                if (b != 0 && cy + b >= 0 && cy + b < t.height) Runs(t, cy + b, cx, -1, r, pen);
            }
        });
    });
}

void DrawEllipse(const Canvas& canvas, int cx, int cy, int rx, int ry, Color color)
{
    if (!Unshift(canvas, cx, cy)) return;
    Target t;
    if (!GetTarget(canvas, t) || rx < 0 || ry < 0) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        WithRows(rx, ry, [&](const auto& rows) {
            RowWalker reach(rows), beyond(rows);
            VisibleRows(t, cy, ry, [&](i64 y, i64 b) {
                // Row b's pixels past row b + 1's reach, and always its two ends.
                const i64 own = reach(b);
                Runs(t, y, cx, std::min(beyond(b + 1), own - 1), own, pen);
            });
        });
    });
}

void DrawEllipse(const Canvas& canvas, int cx, int cy, int rx, int ry, int width, Color color)
{
    Ring(canvas, cx, cy, rx, ry, width, color);
}

void DrawCircle(const Canvas& canvas, int cx, int cy, int r, int width, Color color)
{
    Ring(canvas, cx, cy, r, r, width, color);
}

// The forms without a canvas: thin wrappers that draw into the screen.
void FillEllipse(int cx, int cy, int rx, int ry, Color color)
{
    FillEllipse(ScreenCanvas("FillEllipse"), cx, cy, rx, ry, color);
}
void DrawEllipse(int cx, int cy, int rx, int ry, Color color)
{
    DrawEllipse(ScreenCanvas("DrawEllipse"), cx, cy, rx, ry, color);
}
void DrawEllipse(int cx, int cy, int rx, int ry, int width, Color color)
{
    DrawEllipse(ScreenCanvas("DrawEllipse"), cx, cy, rx, ry, width, color);
}
void DrawCircle(int cx, int cy, int r, int width, Color color)
{
    DrawCircle(ScreenCanvas("DrawCircle"), cx, cy, r, width, color);
}
