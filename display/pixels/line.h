// The Bresenham walk under DrawLine, for any pen: DrawLine itself and the
// outlines made of lines (DrawPolygon) share it. Only the primitives' own
// files include this.
#pragma once

#include "display/pixels/block.h"

#include <algorithm>

namespace raster {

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

// Line from (x1, y1) to (x2, y2), both ends included, cut to the canvas;
// nothing when the ends coincide. DrawLine's pixels, for any pen.
template <class Pen> void Line(const Target& t, i64 x1, i64 y1, i64 x2, i64 y2, Pen pen)
{
    const i64 dx = x2 - x1, dy = y2 - y1;
    const i64 sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const i64 sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const i64 adx = dx * sx, ady = dy * sy;
    if (ady == 0) {
        if (adx != 0) Block(t, std::min(x1, x2), y1, std::max(x1, x2) + 1, y1 + 1, pen);
        return;
    }
    if (adx == 0) {
        Block(t, x1, std::min(y1, y2), x1 + 1, std::max(y1, y2) + 1, pen);
        return;
    }
    const Axis xAxis = {x1, sx, t.width, 1};
    const Axis yAxis = {y1, sy, t.height, t.stride};
    if (adx < ady)
        Walk(t, yAxis, xAxis, ady, adx, pen);
    else
        Walk(t, xAxis, yAxis, adx, ady, pen);
}

}  // namespace raster
