// DrawLineAA. Step k = 0..n along the major axis (n = |d major|, m =
// |d minor|) is at minor offset k m / n = q + r / n from the start: the
// pixels at q and q + 1 get 255 - w and w, w = round(255 r / n). q and r
// are a quotient and remainder stepped by m each step; the steps whose
// pixels can be on the canvas are found in closed form, as DrawLine's are.
#include "display/line_aa.h"
#include "display/draw/screen_canvas.h"

#include "display/blend.h"
#include "display/pixels/block.h"
#include "display/pixels/offset.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace raster;
using u32 = std::uint32_t;

struct Axis {
    i64 start, sign, size, stride;
    // Offsets j >= 0 whose coordinate start + sign * j is on the canvas.
    void OnCanvas(i64& first, i64& last) const
    {
        first = std::max<i64>(sign > 0 ? -start : start - (size - 1), 0);
        last = sign > 0 ? size - 1 - start : start;
    }
};

// One coverage: the colour with alpha round(alpha * weight / 255).
template <bool kAdd> void Cover(Color* p, Color color, u32 weight)
{
    const u32 alpha = blend::Div255(u32(color.Alpha()) * weight);
    if (alpha == 0) return;
    const Color s((color.argb & 0xFFFFFFu) | alpha << 24);
    *p = kAdd ? Add(*p, s) : Blend(*p, s);
}

template <bool kAdd> void Wu(const Target& t, Axis major, Axis minor, i64 n, i64 m, Color color)
{
    i64 kFirst, kLast, jFirst, jLast;
    major.OnCanvas(kFirst, kLast);
    minor.OnCanvas(jFirst, jLast);
    kLast = std::min(kLast, n);
    jLast = std::min(jLast, m);
    if (kFirst > kLast || jFirst > jLast) return;
    // A step shows when q <= jLast and q + 1 >= jFirst, q = floor(k m / n).
    if (m == 0) {
        if (jFirst > 0) return;
    } else {
        if (jFirst >= 2)  // q >= jFirst - 1 from k = ceil((jFirst - 1) n / m)
            kFirst = std::max(kFirst, MulAddDiv(jFirst - 1, n, m - 1, m).quotient);
        if (jLast < m)  // q <= jLast up to k = floor(((jLast + 1) n - 1) / m)
            kLast = std::min(kLast, MulAddDiv(jLast, n, n - 1, m).quotient);
        if (kFirst > kLast) return;
    }
    const QuotientRemainder at = MulAddDiv(m, kFirst, 0, n);
    i64 q = at.quotient, r = at.remainder;
    Color* pixels = t.pixels;
    for (i64 k = kFirst; k <= kLast; ++k) {
        const u32 w = u32((510 * r + n) / (2 * n));
        const i64 base = (major.start + major.sign * k) * major.stride;
        if (q >= jFirst && q <= jLast)
            Cover<kAdd>(pixels + base + (minor.start + minor.sign * q) * minor.stride, color,
                        255 - w);
        if (w != 0 && q + 1 >= jFirst && q + 1 <= jLast)
            Cover<kAdd>(pixels + base + (minor.start + minor.sign * (q + 1)) * minor.stride, color,
                        w);
        r += m;
        if (r >= n) {
            r -= n;
            ++q;
        }
    }
}

}  // namespace

void DrawLineAA(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    if (!Unshift(canvas, x1, y1, x2, y2)) return;
    Target t;
    if (!GetTarget(canvas, t) || color.Alpha() == 0) return;
    const i64 dx = i64(x2) - x1, dy = i64(y2) - y1;
    if (dx == 0 && dy == 0) return;
    const Axis xAxis{x1, dx < 0 ? -1 : 1, t.width, 1};
    const Axis yAxis{y1, dy < 0 ? -1 : 1, t.height, t.stride};
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool add = canvas.mode == DrawMode::Add;
    if (adx >= ady)
        add ? Wu<true>(t, xAxis, yAxis, adx, ady, color)
            : Wu<false>(t, xAxis, yAxis, adx, ady, color);
    else
        add ? Wu<true>(t, yAxis, xAxis, ady, adx, color)
            : Wu<false>(t, yAxis, xAxis, ady, adx, color);
}

// The form without a canvas: a thin wrapper that draws into the screen.
void DrawLineAA(int x1, int y1, int x2, int y2, Color color)
{
    DrawLineAA(ScreenCanvas("DrawLineAA"), x1, y1, x2, y2, color);
}
