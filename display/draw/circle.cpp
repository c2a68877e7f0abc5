// DrawCircle and FillCircle. With dx = x - cx, dy = y - cy, M = max(|dx|, |dy|)
// and q = dx² + dy², the disc is q - M < r² and the outline is its part with
// r² <= q + M.
//
// The outline is the octant 0 <= u <= v of offsets (u, v) mirrored eight
// ways. In that octant column u holds one pixel, at v = Y(u), the largest v
// with u² + v² - v < r²; Y falls by 0 or 1 per column, which is what the
// midpoint walk tracks. Each mirror image moves monotonically in both screen
// coordinates as u grows, so its on-screen part is one run of columns, found
// in closed form (exact integer square roots); only that run is walked.
//
// The disc is filled by rows: row |dy| = b holds |dx| <= DiscReach(b), found
// in closed form or, when the row before is near, by a few steps from its
// reach. Either way the work follows what is on the screen, whatever r is.
#include "display/draw/screen_canvas.h"
#include "display/raster.h"

#include "display/draw/isqrt.h"
#include "display/pixels/block.h"
#include "display/pixels/offset.h"
#include "display/pixels/row_loops.h"

#include <cstdint>

namespace {

using namespace raster;
using u64 = std::uint64_t;

// One circle of radius 1 <= r < 2^31. Offsets stay within r + 1, so every
// sum of two squares is below 2^63 and unsigned 64-bit arithmetic is exact.
struct Circle {
    i64 r;
    u64 r2;

    static u64 Square(i64 a) { return u64(a) * u64(a); }
    bool InDisc(i64 a, i64 b) const  // a, b >= 0
    {
        return Square(a) + Square(b) - u64(a > b ? a : b) < r2;
    }

    // Largest a >= 0 with a² + b² - max(a, b) < r², for 0 <= b <= r.
    i64 DiscReach(i64 b) const
    {
        const u64 k = r2 - Square(b);
        if (InDisc(b, b)) return (ISqrt(4 * k - 3) + 1) / 2;  // a >= b: a(a - 1) < k
        return ISqrt(k + u64(b) - 1);                         // a < b: a² < k + b
    }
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

    // The octant: Y(u) = DiscReach(u) for 0 <= u <= Last(), the last column
    // with u <= Y(u), i.e. 2u² - u < r².
    i64 Last() const
    {
        i64 u = ISqrt(r2 / 2);
        while (2 * Square(u + 1) - u64(u + 1) < r2) ++u;
        while (u > 0 && 2 * Square(u) - u64(u) >= r2) --u;
        return u;
    }
    // Columns u with Y(u) >= v: u <= this (-1 when none), for 0 <= v <= r.
    i64 LastWithYAtLeast(i64 v) const
    {
        if (v <= 0) return r;
        return ISqrt(r2 - Square(v) + u64(v) - 1);  // u² < r² - v² + v
    }
    // Columns u with Y(u) <= v: u >= this, for 0 <= v <= r.
    i64 FirstWithYAtMost(i64 v) const
    {
        const i64 need = i64(r2 - Square(v)) - v;  // u² >= need
        if (need <= 0) return 0;
        const i64 root = ISqrt(u64(need));
        return root * root == need ? root : root + 1;
    }
};

// One mirror image of the octant: offset (u, v) lands at
// (cx + sx * u, cy + sy * v), or at (cx + sx * v, cy + sy * u) when swapped.
struct Mirror {
    i64 sx, sy;
    bool swapped;
};

// The octant's last column, u <= Y(u), and Y there.
struct Octant {
    i64 last;
    i64 yLast;
};

// Columns a straight-run check covers: one closed-form Y per chunk.
constexpr i64 kChunk = 64;

// Screen coordinates c + sign * w lie in 0..size-1 for w in [low, high].
void OnScreenRange(i64 c, i64 sign, i64 size, i64& low, i64& high)
{
    low = sign > 0 ? -c : c - (size - 1);
    high = sign > 0 ? size - 1 - c : c;
}

template <class Pen>
void WalkImage(const Target& t, const Circle& circle, const Octant& octant, i64 cx, i64 cy,
               Mirror image, i64 first, bool writesLast, Pen pen)
{
    i64 last = octant.last;
    // u runs along one screen axis, v = Y(u) along the other.
    i64 uLow, uHigh, vLow, vHigh;
    const i64 uc = image.swapped ? cy : cx, vc = image.swapped ? cx : cy;
    const i64 us = image.swapped ? image.sy : image.sx, vs = image.swapped ? image.sx : image.sy;
    OnScreenRange(uc, us, image.swapped ? t.height : t.width, uLow, uHigh);
    OnScreenRange(vc, vs, image.swapped ? t.width : t.height, vLow, vHigh);
    if (vHigh < 0 || vLow > circle.r || uHigh < first || uLow > last) return;
    vLow = std::max<i64>(vLow, 0);
    vHigh = std::min(vHigh, circle.r);
    const i64 enters = circle.FirstWithYAtMost(vHigh), leaves = circle.LastWithYAtLeast(vLow);
    first = std::max({first, uLow, enters});
    last = std::min({last, uHigh, leaves});
    const bool writesEnd = last < octant.last || writesLast;  // the pixel at column last
    if (first > last - (writesEnd ? 0 : 1)) return;

    const i64 uStride = image.swapped ? t.stride : 1, vStride = image.swapped ? 1 : t.stride;
    const i64 uStep = us * uStride, vStep = vs * vStride;
    auto at = [&](i64 u, i64 v) {
        // Cut once, in closed form: the run's first and last pixels are on it.
        assert(0 <= vc + vs * v && vc + vs * v < (image.swapped ? t.width : t.height));
        return t.pixels + (uc + us * u) * uStride + (vc + vs * v) * vStride;
    };
    // In chunks of columns, Y known at both ends. Y falls by 0 or 1 a
    // column, so a chunk over which it falls by its width, or not at all,
    // is a straight run (diagonal, or along u) with no decisions to make: a
    // large circle is nearly straight across the screen, and where it runs
    // near 45 degrees or near an axis most chunks are. Columns u .. end - 1
    // are written, and end too by the last chunk (Y is the octant's only up
    // to `last`). Where the run starts or ends at the edge that cut it, Y is
    // the edge's (it falls by at most 1 a column): no root to take.
    // The whole run is tried first: on a far circle it is often straight.
    i64 u = first, v = first == enters && first > 0 ? vHigh : circle.DiscReach(first);
    for (i64 chunk = last - first;;) {
        const i64 end = std::min(u + chunk, last), steps = end - u;
        const i64 vEnd = steps == 0                           ? v
                         : end == octant.last                 ? octant.yLast
                         : end == leaves && end < octant.last ? vLow
                                                              : circle.DiscReach(end);
        const i64 n = end == last && writesEnd ? steps + 1 : steps;
        if (n == 0) return;  // only the diagonal point was left, and it is not this image's
        Color* pixel = at(u, v);
        if (vEnd == v - steps) {
            for (i64 i = 0; i < n; ++i, pixel += uStep - vStep) pen.Put(pixel);
        } else if (vEnd == v && !image.swapped) {
            pen.Run(us > 0 ? pixel : pixel - (n - 1), n);
        } else if (vEnd == v) {
            for (i64 i = 0; i < n; ++i, pixel += uStep) pen.Put(pixel);
        } else if (chunk > kChunk) {
            chunk = kChunk;
            continue;
        } else {
            // The midpoint decision for the step past column u: (u+1)² + v² - v - r².
            i64 d = (i64(Circle::Square(u + 1)) - i64(circle.r2)) + (i64(Circle::Square(v)) - v);
            for (i64 left = n - 1, column = u, row = v;; --left) {
                pen.Put(pixel);
                if (left == 0) break;
                ++column;
                // Selects, not a branch: where the arc runs near 45 degrees
                // the branch would be mispredicted about every other step.
                const bool keep = d < 0;
                d += 2 * column + 1 - (keep ? 0 : 2 * (row - 1));
                row -= keep ? 0 : 1;
                pixel += uStep - (keep ? 0 : vStep);
            }
        }
        if (end == last) return;
        u = end;
        v = vEnd;
    }
}

bool WhollyOnScreen(const Target& t, i64 cx, i64 cy, i64 r)
{
    return cx - r >= 0 && cx + r < t.width && cy - r >= 0 && cy + r < t.height;
}

// The same walk for a circle wholly on the screen: all eight images at once,
// with no bounds to mind; the axis and diagonal points, which mirror onto
// themselves, are written once.
template <class Pen> void MidpointOutline(const Target& t, i64 cx, i64 cy, i64 r, Pen pen)
{
    Color* centre = t.pixels + cy * t.stride + cx;
    const i64 w = t.stride;
    pen.Put(centre + r * w);
    pen.Put(centre - r * w);
    pen.Put(centre + r);
    pen.Put(centre - r);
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
        pen.Put(centre + yw + x);
        pen.Put(centre + yw - x);
        pen.Put(centre - yw + x);
        pen.Put(centre - yw - x);
        if (x == y) return;
        pen.Put(centre + xw + y);
        pen.Put(centre + xw - y);
        pen.Put(centre - xw + y);
        pen.Put(centre - xw - y);
    }
}

// r = 0 and r < 0, shared by both calls; true when the circle is done.
template <class Pen> bool Trivial(const Target& t, i64 cx, i64 cy, i64 r, Pen pen)
{
    if (r > 0) return false;
    if (r == 0 && cx >= 0 && cx < t.width && cy >= 0 && cy < t.height)
        pen.Put(t.pixels + cy * t.stride + cx);
    return true;
}

}  // namespace

void DrawCircle(const Canvas& canvas, int cx, int cy, int r, Color color)
{
    if (!Unshift(canvas, cx, cy)) return;
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        if (Trivial(t, cx, cy, r, pen)) return;
        if (WhollyOnScreen(t, cx, cy, r)) {
            MidpointOutline(t, cx, cy, r, pen);
            return;
        }
        const Circle circle{r, u64(r) * u64(r)};
        const i64 last = circle.Last();
        // Y(last) is last or last + 1 (Y falls by at most 1 a column, and
        // Y(last + 1) < last + 1); last when (last, last) is on the outline.
        const bool diagonal = !circle.InDisc(last + 1, last);
        const Octant octant{last, diagonal ? last : last + 1};
        for (i64 sx : {-1, 1})
            for (i64 sy : {-1, 1})
                for (bool swapped : {false, true}) {
                    // Column 0 lies on an axis: written by one of its two images.
                    // The diagonal point is written by the unswapped images only.
                    const i64 first = (swapped ? sy : sx) < 0 ? 1 : 0;
                    WalkImage(t, circle, octant, cx, cy, Mirror{sx, sy, swapped}, first,
                              !(swapped && diagonal), pen);
                }
    });
}

namespace {

#if (defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))) || defined(__wasm_simd128__)

// A copy's rows with the own row loop inlined into the row search, both
// compiled for the loop's instruction set, as for triangles
// (display/pixels/edge.h): no call per row. Rows too wide for the own loop
// go through FillRow.
template <void (*Row)(Color*, std::ptrdiff_t, std::uint32_t)>
BC_ALWAYS_INLINE void DiscRows(const Target& t, const Circle& circle, i64 cx, i64 cy, i64 top,
                               i64 bottom, std::uint32_t word)
{
    const i64 width = t.width, stride = t.stride, wide = FillNarrowBelow();
    Color* row = t.pixels + top * stride;
    i64 reach = -1;
    for (i64 y = top; y <= bottom; ++y, row += stride) {
        const i64 b = y < cy ? cy - y : y - cy;
        reach = reach < 0 ? circle.DiscReach(b) : circle.NextDiscReach(reach, b);
        const i64 left = std::max<i64>(cx - reach, 0), right = std::min(cx + reach + 1, width);
        if (left >= right) continue;
        if (right - left < wide)
            Row(row + left, right - left, word);
        else
            FillRow(row + left, right - left, Color(word));
    }
}

#ifdef __wasm_simd128__

// The browser's own loop (wasm SIMD), chosen when the page is built.
void DiscRowsSimd128(const Target& t, const Circle& circle, i64 cx, i64 cy, i64 top, i64 bottom,
                     std::uint32_t word)
{
    DiscRows<row_loops::Simd128>(t, circle, cx, cy, top, bottom, word);
}

#else

__attribute__((target("avx2"))) void DiscRowsAvx2(const Target& t, const Circle& circle, i64 cx,
                                                  i64 cy, i64 top, i64 bottom, std::uint32_t word)
{
    DiscRows<row_loops::Avx2>(t, circle, cx, cy, top, bottom, word);
}

void DiscRowsSse2(const Target& t, const Circle& circle, i64 cx, i64 cy, i64 top, i64 bottom,
                  std::uint32_t word)
{
    DiscRows<row_loops::Sse2>(t, circle, cx, cy, top, bottom, word);
}

#endif

// True when a copy's rows were filled on the own loop; false, with nothing
// done, for the other pens and when a loop is forced.
template <class Pen> bool InlineDiscRows(const Target&, const Circle&, i64, i64, i64, i64, Pen)
{
    return false;
}
bool InlineDiscRows(const Target& t, const Circle& circle, i64 cx, i64 cy, i64 top, i64 bottom,
                    CopyPen pen)
{
    static const FillLoop loop = FillNarrowLoop();
#ifdef __wasm_simd128__
    if (loop == FillLoop::Plain) {
        DiscRowsSimd128(t, circle, cx, cy, top, bottom, pen.word);
        return true;
    }
#else
    if (loop == FillLoop::Avx2) {
        DiscRowsAvx2(t, circle, cx, cy, top, bottom, pen.word);
        return true;
    }
    if (loop == FillLoop::Plain) {
        DiscRowsSse2(t, circle, cx, cy, top, bottom, pen.word);
        return true;
    }
#endif
    return false;
}

#else

template <class Pen> bool InlineDiscRows(const Target&, const Circle&, i64, i64, i64, i64, Pen)
{
    return false;
}

#endif

}  // namespace

void FillCircle(const Canvas& canvas, int cx, int cy, int r, Color color)
{
    if (!Unshift(canvas, cx, cy)) return;
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        if (Trivial(t, cx, cy, r, pen)) return;
        const Circle circle{r, u64(r) * u64(r)};
        const i64 top = std::max<i64>(i64(cy) - r, 0);
        const i64 bottom = std::min<i64>(i64(cy) + r, t.height - 1);
        if (InlineDiscRows(t, circle, cx, cy, top, bottom, pen)) return;
        i64 reach = -1;
        for (i64 y = top; y <= bottom; ++y) {
            const i64 b = y < cy ? cy - y : y - cy;
            reach = reach < 0 ? circle.DiscReach(b) : circle.NextDiscReach(reach, b);
            Span(t, y, cx - reach, cx + reach + 1, pen);
        }
    });
}

// The forms without a canvas: thin wrappers that draw into the screen.
void DrawCircle(int cx, int cy, int r, Color color)
{
    DrawCircle(ScreenCanvas("DrawCircle"), cx, cy, r, color);
}
void FillCircle(int cx, int cy, int r, Color color)
{
    FillCircle(ScreenCanvas("FillCircle"), cx, cy, r, color);
}
