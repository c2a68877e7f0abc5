// What every primitive ends in: the canvas read once into a Target, the
// colour and the canvas's mode turned into a Pen, the rectangle cut to the
// canvas and filled row by row, and the exact 64-bit quotient the clipping
// of lines and triangles is worked out with. Only the primitives' own files
// include this.
#pragma once

#include "display/blend.h"
#include "display/canvas.h"
#include "display/pixels/span.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

// The pens and the block and span fills are small and sit on every call's
// path: inlined into each primitive, they cost what the old word stores did.
#if defined(__GNUC__) || defined(__clang__)
#define BC_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define BC_ALWAYS_INLINE inline
#endif

namespace raster {

using i64 = std::int64_t;

// The canvas, read into locals once: a store through a Color may alias the
// canvas's int fields, which would force a reload on every pixel.
struct Target {
    Color* pixels;
    i64 width;
    i64 height;
    i64 stride;
};

// Rows at least this wide go to the span loops; narrower ones are written
// inline.
constexpr i64 kCallWorthIt = 16;

inline bool GetTarget(const Canvas& canvas, Target& target)
{
    target = {canvas.pixels, canvas.width, canvas.height, canvas.stride};
    return !canvas.Empty();
}

// A pen writes one colour in one mode: Put for a pixel, Run for a row,
// Rows for a block. Copy is today's word store; the others go through the
// blend formula.
struct CopyPen {
    std::uint32_t word;
    void Put(Color* p) const { p->argb = word; }
    void Run(Color* p, i64 n) const
    {
        if (n >= kCallWorthIt) {
            FillRow(p, n, Color(word));
            return;
        }
        // Short: two stores that may overlap at each end, not a store a word.
        const std::uint64_t two = word * 0x100000001ull;
        if (n >= 4) {
            const std::uint64_t four[2] = {two, two};
            std::memcpy(static_cast<void*>(p), four, 16);
            std::memcpy(static_cast<void*>(p + n - 4), four, 16);
            if (n > 8) {
                std::memcpy(static_cast<void*>(p + 4), four, 16);
                std::memcpy(static_cast<void*>(p + n - 8), four, 16);
            }
        } else if (n >= 2) {
            std::memcpy(static_cast<void*>(p), &two, 8);
            std::memcpy(static_cast<void*>(p + n - 2), &two, 8);
        } else if (n == 1) {
            p->argb = word;
        }
    }
    void Rows(Color* first, i64 width, i64 rows, i64 stride) const
    {
        if (width >= kCallWorthIt || width == stride) {  // touching rows are one run
            FillRows(first, width, rows, stride, Color(word));
            return;
        }
        // Narrow: a call per row would cost more than the row's few stores.
        for (i64 y = 0; y < rows; ++y, first += stride)
            for (i64 x = 0; x < width; ++x) first[x].argb = word;
    }
};

template <Color (*Combine)(Color, Color), void (*Spans)(Color*, std::ptrdiff_t, Color)>
struct FormulaPen {
    Color color;
    void Put(Color* p) const { *p = Combine(*p, color); }
    void Run(Color* p, i64 n) const { Spans(p, n, color); }
    void Rows(Color* first, i64 width, i64 rows, i64 stride) const
    {
        for (i64 y = 0; y < rows; ++y, first += stride) Spans(first, width, color);
    }
};

inline Color BlendColor(Color d, Color s) { return Blend(d, s); }
inline Color AddColor(Color d, Color s) { return Add(d, s); }
using BlendPen = FormulaPen<BlendColor, BlendSpan>;
using AddPen = FormulaPen<AddColor, AddSpan>;

// Calls draw(pen) with the pen for `color` in `mode`, or not at all when the
// call would change nothing (Mask, Blend or Add with alpha 0). Blend with
// alpha 255 is a copy.
template <class Draw> void WithPen(DrawMode mode, Color color, Draw&& draw)
{
    const std::uint32_t alpha = color.Alpha();
    switch (mode) {
    case DrawMode::Copy:
        draw(CopyPen{color.argb});
        return;
    case DrawMode::Mask:
        if (alpha != 0) draw(CopyPen{color.argb});
        return;
    case DrawMode::Blend:
        if (alpha == 255)
            draw(CopyPen{color.argb});
        else if (alpha != 0)
            draw(BlendPen{color});
        return;
    case DrawMode::Add:
        if (alpha != 0) draw(AddPen{color});
        return;
    }
}

// Every pixel with left <= x < right and top <= y < bottom that is on the
// canvas: the rectangle is cut to the canvas once, then filled row by row.
template <class Pen>
BC_ALWAYS_INLINE void Block(const Target& t, i64 left, i64 top, i64 right, i64 bottom, Pen pen)
{
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min(right, t.width);
    bottom = std::min(bottom, t.height);
    if (left >= right || top >= bottom) return;
    assert(0 <= left && right <= t.width && 0 <= top && bottom <= t.height);
    pen.Rows(t.pixels + top * t.stride + left, right - left, bottom - top, t.stride);
}

// Pixels left <= x < right of row y that are on the canvas; y must be on it.
template <class Pen> void Span(const Target& t, i64 y, i64 left, i64 right, Pen pen)
{
    assert(0 <= y && y < t.height);
    left = std::max<i64>(left, 0);
    right = std::min(right, t.width);
    if (left >= right) return;
    pen.Run(t.pixels + y * t.stride + left, right - left);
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
