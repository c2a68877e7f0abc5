// For the curve and thick-line tests and the fuzz target: a guarded canvas
// whose pixels count how often each was drawn (through Add), and the sets of
// display/ellipse.h and the thick calls of display/raster.h as per-pixel
// tests written from their definitions, exact at any int arguments.
#pragma once

#include "display/canvas.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace curve_models {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// A w x h canvas inside a band of `guard` pixels, all transparent black.
// Drawn on in Add mode with kCount, each pixel's red channel is the number
// of times it was written.
constexpr Color kCount(1, 0, 0, 255);
constexpr Color kBlank(0u);

struct Counted {
    int width, height, guard;
    std::vector<Color> pixels;

    Counted(int w, int h, int g = 4)
        : width(w), height(h), guard(g), pixels(std::size_t(w + 2 * g) * (h + 2 * g), kBlank)
    {
    }
    int Stride() const { return width + 2 * guard; }
    Canvas View(DrawMode mode = DrawMode::Add)
    {
        return Canvas{pixels.data(), Stride(), height + 2 * guard, Stride()}
            .Region(guard, guard, width, height)
            .With(mode);
    }
    Color At(int x, int y) const
    {
        return pixels[std::size_t(y + guard) * std::size_t(Stride()) + std::size_t(x + guard)];
    }
    int Count(int x, int y) const { return At(x, y).Red(); }
    bool GuardIntact() const
    {
        for (int y = -guard; y < height + guard; ++y)
            for (int x = -guard; x < width + guard; ++x)
                if ((x < 0 || y < 0 || x >= width || y >= height) && At(x, y) != kBlank)
                    return false;
        return true;
    }
    void Reset() { std::fill(pixels.begin(), pixels.end(), kBlank); }
};

// Every pixel of the canvas drawn exactly as often as the model says (0 or
// 1); the first difference as a message, empty when none.
using Model = std::function<bool(i64 x, i64 y)>;
inline std::string Mismatch(const Counted& c, const Model& has)
{
    if (!c.GuardIntact()) return "the guard band was written";
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.Count(x, y) != (has(x, y) ? 1 : 0))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") drawn " +
                       std::to_string(c.Count(x, y)) + " times";
    return "";
}

// Is (a - ha/2, b - hb/2) strictly inside u²/rx² + v²/ry² < 1? Doubled
// coordinates: ry² (2a - ha)² + rx² (2b - hb)² < 4 rx² ry², in 128 bits
// (each term below 2^126 for offsets within a radius + 2).
inline bool InsideHalf(i64 rx, i64 ry, i64 a, i64 ha, i64 b, i64 hb)
{
    const u128 A = u128(rx) * u128(rx), B = u128(ry) * u128(ry);
    const i64 u = 2 * a - ha, v = 2 * b - hb;
    const u128 uu = u128(u < 0 ? -u : u), vv = u128(v < 0 ? -v : v);
    return B * uu * uu + A * vv * vv < 4 * A * B;
}

// The fill at offset (dx, dy) from the centre.
inline bool EllipseFillHas(i64 rx, i64 ry, i64 dx, i64 dy)
{
    if (rx < 0 || ry < 0) return false;
    const i64 a = dx < 0 ? -dx : dx, b = dy < 0 ? -dy : dy;
    if (a > rx || b > ry) return false;   // keeps the products in range
    if (rx == 0 || ry == 0) return true;  // the straight run
    return InsideHalf(rx, ry, a, 1, b, 0) || InsideHalf(rx, ry, a, 0, b, 1);
}

// The outline: fill pixels with a 4-neighbour outside the fill.
inline bool EllipseOutlineHas(i64 rx, i64 ry, i64 dx, i64 dy)
{
    return EllipseFillHas(rx, ry, dx, dy) &&
           (!EllipseFillHas(rx, ry, dx + 1, dy) || !EllipseFillHas(rx, ry, dx - 1, dy) ||
            !EllipseFillHas(rx, ry, dx, dy + 1) || !EllipseFillHas(rx, ry, dx, dy - 1));
}

// The ring: the fill minus the inner radii's fill (none when one is < 0).
inline bool EllipseRingHas(i64 rx, i64 ry, i64 width, i64 dx, i64 dy)
{
    if (width < 1) return false;
    const i64 irx = rx - width, iry = ry - width;
    const bool inner = irx >= 0 && iry >= 0 && EllipseFillHas(irx, iry, dx, dy);
    return EllipseFillHas(rx, ry, dx, dy) && !inner;
}

inline bool ThickRectHas(i64 x1, i64 y1, i64 x2, i64 y2, i64 width, i64 x, i64 y)
{
    if (width < 1 || x < x1 || x > x2 || y < y1 || y > y2) return false;
    return x - x1 < width || x2 - x < width || y - y1 < width || y2 - y < width;
}

// Is (x, y) within width / 2 of the segment (x1, y1)-(x2, y2)? By the
// nearest point: an end, or the foot of the perpendicular. Exact for any
// int arguments: a cross product of 2^63 or more is already too far.
inline bool CapsuleHas(i64 x1, i64 y1, i64 x2, i64 y2, i64 width, i64 x, i64 y)
{
    if (width < 1) return false;
    const i128 w2 = i128(width) * width;
    auto near = [&](i64 px, i64 py) {
        const i128 ex = i128(x) - px, ey = i128(y) - py;
        return 4 * (ex * ex + ey * ey) <= w2;
    };
    const i128 dx = i128(x2) - x1, dy = i128(y2) - y1, vx = i128(x) - x1, vy = i128(y) - y1;
    const i128 along = vx * dx + vy * dy, length2 = dx * dx + dy * dy;
    if (along <= 0 || along >= length2) return near(x1, y1) || near(x2, y2);
    const i128 cross = vx * dy - vy * dx;
    const u128 c = u128(cross < 0 ? -cross : cross);
    if (c >> 63 != 0) return false;
    return 4 * c * c <= u128(w2) * u128(length2);
}

}  // namespace curve_models
