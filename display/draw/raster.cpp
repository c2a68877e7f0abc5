#include "display/raster.h"

#include "display/pixels/block.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace raster;

// Pixels (xa..xb, y) and (x, ya..yb), both ends included.
template <class Pen> void Row(const Target& t, i64 y, i64 xa, i64 xb, Pen pen)
{
    Block(t, xa, y, xb + 1, y + 1, pen);
}
template <class Pen> void Column(const Target& t, i64 x, i64 ya, i64 yb, Pen pen)
{
    Block(t, x, ya, x + 1, yb + 1, pen);
}

// One line along its driving ("major") axis. Step k = 0..steps moves the
// major coordinate by k * majorSign; the minor coordinate has moved
// m(k) = floor((2 minorDelta k + steps) / (2 steps)) times by then, which is
// what the error loop of Bresenham's algorithm counts. That closed form finds
// the first and last on-screen steps; only those are walked.
struct Axis {
    i64 start;   // coordinate of the first end point
    i64 sign;    // +1 or -1
    i64 size;    // screen extent along this axis
    i64 stride;  // buffer index change for one step
};

template <class Pen>
void Walk(const Target& t, Axis major, Axis minor, i64 steps, i64 minorDelta, Pen pen)
{
    const i64 up = 2 * minorDelta;  // error added each step
    const i64 down = 2 * steps;     // error removed with each minor step
    const i64 bias = steps;

    // Steps whose major coordinate is on screen.
    i64 kFirst = 0, kLast = steps;
    if (major.sign > 0) {
        kFirst = std::max(kFirst, -major.start);
        kLast = std::min(kLast, major.size - 1 - major.start);
    } else {
        kFirst = std::max(kFirst, major.start - (major.size - 1));
        kLast = std::min(kLast, major.start);
    }
    // Minor-step counts whose minor coordinate is on screen.
    i64 mFirst, mLast;
    if (minor.sign > 0) {
        mFirst = -minor.start;
        mLast = minor.size - 1 - minor.start;
    } else {
        mFirst = minor.start - (minor.size - 1);
        mLast = minor.start;
    }
    mFirst = std::max<i64>(mFirst, 0);
    mLast = std::min(mLast, minorDelta);
    if (kFirst > kLast || mFirst > mLast) return;
    // m(k) >= mFirst from k = ceil(((mFirst - 1) * down + bias) / up) on;
    // m(k) <= mLast up to k = floor((mLast * down + bias - 1) / up).
    if (mFirst > 0)
        kFirst = std::max(kFirst, MulAddDiv(mFirst - 1, down, bias + up - 1, up).quotient);
    kLast = std::min(kLast, MulAddDiv(mLast, down, bias - 1, up).quotient);
    if (kFirst > kLast) return;

    QuotientRemainder at = MulAddDiv(up, kFirst, bias, down);
    i64 error = at.remainder - down;  // the error term before step kFirst's addition
    i64 index = (minor.start + minor.sign * at.quotient) * minor.stride +
                (major.start + major.sign * kFirst) * major.stride;
    const i64 majorStep = major.sign * major.stride;
    const i64 minorStep = minor.sign * minor.stride;
    Color* pixels = t.pixels;
    const i64 count = kLast - kFirst + 1;
    if (up == down) {  // exact diagonal: every step is a minor step too
        for (i64 n = count; n > 0; --n, index += majorStep + minorStep) pen.Put(pixels + index);
        return;
    }
    for (i64 n = count; n > 0; --n) {
        error += up;
        pen.Put(pixels + index);
        // Written as selects, not a branch: on random slopes the branch
        // would be mispredicted about every other step.
        const bool minorMove = error >= 0;
        index += majorStep + (minorMove ? minorStep : 0);
        error -= minorMove ? down : 0;
    }
}

}  // namespace

void DrawRect(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        if (x1 <= x2) {
            Row(t, y1, x1, x2, pen);
            if (y2 != y1) Row(t, y2, x1, x2, pen);  // once: Blend and Add must not see it twice
        }
        // Columns x1 and x2 strictly between the rows, both written on each row.
        const i64 top = std::max<i64>(i64(y1) + 1, 0);
        const i64 bottom = std::min<i64>(i64(y2) - 1, t.height - 1);
        const bool left = x1 >= 0 && x1 < t.width;
        const bool right = x2 >= 0 && x2 < t.width && x2 != x1;
        if (top > bottom) return;
        if (!left || !right) {
            if (left) Column(t, x1, top, bottom, pen);
            if (right) Column(t, x2, top, bottom, pen);
            return;
        }
        for (i64 y = top; y <= bottom; ++y) {
            Color* row = t.pixels + y * t.stride;
            pen.Put(row + x1);
            pen.Put(row + x2);
        }
    });
}

void FillRect(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) { Block(t, x1, y1, x2, y2, pen); });
}

void DrawLine(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    Target t;
    if (!GetTarget(canvas, t)) return;
    const i64 dx = i64(x2) - x1, dy = i64(y2) - y1;
    const i64 sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const i64 sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const i64 adx = dx * sx, ady = dy * sy;
    WithPen(canvas.mode, color, [=](auto pen) {
        if (ady == 0) {
            if (adx != 0) Row(t, y1, std::min(x1, x2), std::max(x1, x2), pen);
            return;
        }
        if (adx == 0) {
            Column(t, x1, std::min(y1, y2), std::max(y1, y2), pen);
            return;
        }
        const Axis xAxis = {x1, sx, t.width, 1};
        const Axis yAxis = {y1, sy, t.height, t.stride};
        if (adx < ady)
            Walk(t, yAxis, xAxis, ady, adx, pen);
        else
            Walk(t, xAxis, yAxis, adx, ady, pen);
    });
}

void Clear(const Canvas& canvas, Color color)
{
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        if (t.stride == t.width)  // rows without gaps: one run
            pen.Run(t.pixels, t.width * t.height);
        else
            pen.Rows(t.pixels, t.width, t.height, t.stride);
    });
}

void SetPixel(const Canvas& canvas, int x, int y, Color color)
{
    if (canvas.Empty() || x < 0 || x >= canvas.width || y < 0 || y >= canvas.height) return;
    WithPen(canvas.mode, color, [=](auto pen) { pen.Put(canvas.Row(y) + x); });
}

Color GetPixel(const Canvas& canvas, int x, int y)
{
    if (canvas.Empty() || x < 0 || x >= canvas.width || y < 0 || y >= canvas.height)
        return Color(0u);
    return canvas.Row(y)[x];
}

// The forms without a canvas: thin wrappers that draw into the screen.
void DrawRect(int x1, int y1, int x2, int y2, Color color)
{
    DrawRect(screen.Canvas(), x1, y1, x2, y2, color);
}
void FillRect(int x1, int y1, int x2, int y2, Color color)
{
    FillRect(screen.Canvas(), x1, y1, x2, y2, color);
}
void DrawLine(int x1, int y1, int x2, int y2, Color color)
{
    DrawLine(screen.Canvas(), x1, y1, x2, y2, color);
}
