// What every primitive ends in: the buffer read once into a Target, the
// rectangle cut to the screen and filled row by row, and the exact 64-bit
// quotient the clipping of lines and triangles is worked out with. Only the
// primitives' own files include this.
#pragma once

#include "display/screen.h"
#include "display/span.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace raster {

using i64 = std::int64_t;

// The buffer, read into locals once: a store through a Color may alias
// screen's int fields, which would force a reload on every pixel.
struct Target {
    Color* pixels;
    i64 width;
    i64 height;
};

// Rows at least this wide go to FillSpan; narrower ones are filled inline.
constexpr i64 kCallWorthIt = 16;

inline bool GetTarget(Target& target)
{
    target = {screen.pixels, screen.width, screen.height};
    return target.pixels != nullptr && target.width > 0 && target.height > 0;
}

// Every pixel with left <= x < right and top <= y < bottom that is on the
// screen: the rectangle is cut to the screen once, then filled row by row.
inline void Block(const Target& t, i64 left, i64 top, i64 right, i64 bottom, Color color)
{
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min(right, t.width);
    bottom = std::min(bottom, t.height);
    if (left >= right || top >= bottom) return;
    assert(0 <= left && right <= t.width && 0 <= top && bottom <= t.height);

    const i64 width = right - left;
    if (width >= kCallWorthIt) {
        FillRows(t.pixels + top * t.width + left, width, bottom - top, t.width, color);
        return;
    }
    // Narrow: a call per row would cost more than the row's few stores.
    const std::uint32_t word = color.argb;
    for (i64 y = top; y < bottom; ++y) {
        Color* row = t.pixels + y * t.width + left;
        for (i64 x = 0; x < width; ++x) row[x].argb = word;
    }
}

// Pixels left <= x < right of row y that are on the screen; y must be on it.
inline void Span(const Target& t, i64 y, i64 left, i64 right, Color color)
{
    assert(0 <= y && y < t.height);
    left = std::max<i64>(left, 0);
    right = std::min(right, t.width);
    if (left >= right) return;
    Color* row = t.pixels + y * t.width;
    if (right - left >= kCallWorthIt) {
        FillSpan(row + left, right - left, color);
        return;
    }
    const std::uint32_t word = color.argb;
    for (i64 x = left; x < right; ++x) row[x].argb = word;
}

// floor((a * b + c) / d) and the remainder, exactly in 64 bits, for
// 0 <= a, b < 2^34, 0 <= c < 2^40, 1 <= d < 2^34 and a quotient below 2^46.
// b is split in two so that no product passes 2^52.
struct QuotientRemainder {
    i64 quotient;
    i64 remainder;
};

inline QuotientRemainder MulAddDiv(i64 a, i64 b, i64 c, i64 d)
{
    i64 high = a * (b >> 16);
    i64 rest = (high % d << 16) + a * (b & 0xFFFF) + c;
    return {(high / d << 16) + rest / d, rest % d};
}

}  // namespace raster
