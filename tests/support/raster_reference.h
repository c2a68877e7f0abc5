// For the raster tests and the fuzz target: a guarded canvas for `screen`,
// the primitives' definitions as plain unclipped loops, and closed-form
// membership tests usable at any coordinates.
#pragma once

#include "display/screen.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace raster_reference {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;
using Pixel = std::pair<i64, i64>;
using PixelSet = std::set<Pixel>;

inline const Color kInk(0xFF112233u);
inline const Color kPaper(0x00000000u);
inline const Color kGuard(0xDEADBEEFu);

// A small screen inside a guard band: the global `screen` is pointed at it,
// and every word around it must survive untouched.
class GuardedScreen {
public:
    GuardedScreen(int width, int height) : width_(width), height_(height)
    {
        words_.assign(std::size_t(width * height + 2 * kGuardWords), kGuard);
        std::fill_n(words_.begin() + kGuardWords, width * height, kPaper);
        screen.width = width;
        screen.height = height;
        screen.pixels = words_.data() + kGuardWords;
    }
    ~GuardedScreen() { screen.pixels = nullptr; }

    PixelSet Inked() const
    {
        PixelSet inked;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (words_[std::size_t(kGuardWords + x + y * width_)] == kInk) inked.insert({x, y});
        return inked;
    }
    bool GuardIntact() const
    {
        for (int i = 0; i < kGuardWords; ++i)
            if (words_[std::size_t(i)] != kGuard ||
                words_[words_.size() - 1 - std::size_t(i)] != kGuard)
                return false;
        return true;
    }
    bool OnScreen(Pixel p) const
    {
        return p.first >= 0 && p.first < width_ && p.second >= 0 && p.second < height_;
    }
    PixelSet Cut(const std::vector<Pixel>& pixels) const
    {
        PixelSet cut;
        for (Pixel p : pixels)
            if (OnScreen(p)) cut.insert(p);
        return cut;
    }

private:
    static constexpr int kGuardWords = 64;
    int width_, height_;
    std::vector<Color> words_;
};

// The primitives' definitions, word for word, unclipped and in 64 bits.
inline std::vector<Pixel> ReferenceRect(i64 x1, i64 y1, i64 x2, i64 y2)
{
    std::vector<Pixel> out;
    if (x1 <= x2)
        for (i64 x = x1; x <= x2; ++x) {
            out.push_back({x, y1});
            out.push_back({x, y2});
        }
    for (i64 y = y1 + 1; y <= y2 - 1; ++y) {
        out.push_back({x1, y});
        out.push_back({x2, y});
    }
    return out;
}

inline std::vector<Pixel> ReferenceFill(i64 x1, i64 y1, i64 x2, i64 y2)
{
    std::vector<Pixel> out;
    for (i64 y = y1; y < y2; ++y)
        for (i64 x = x1; x < x2; ++x) out.push_back({x, y});
    return out;
}

inline std::vector<Pixel> ReferenceLine(i64 x1, i64 y1, i64 x2, i64 y2)
{
    std::vector<Pixel> out;
    i64 sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    i64 dx = (x2 - x1) * sx, dy = (y2 - y1) * sy;
    if (dy == 0) {
        for (i64 x = x1; x != x2 + sx; x += sx) out.push_back({x, y1});
    } else if (dx == 0) {
        for (i64 y = y1; y != y2 + sy; y += sy) out.push_back({x1, y});
    } else if (dx < dy) {
        i64 x = x1, e = -dy;
        for (i64 y = y1; y != y2 + sy; y += sy) {
            e += 2 * dx;
            out.push_back({x, y});
            if (e >= 0) {
                x += sx;
                e -= 2 * dy;
            }
        }
    } else {
        i64 y = y1, e = -dx;
        for (i64 x = x1; x != x2 + sx; x += sx) {
            e += 2 * dy;
            out.push_back({x, y});
            if (e >= 0) {
                y += sy;
                e -= 2 * dx;
            }
        }
    }
    return out;
}

inline bool RectHas(i64 x1, i64 y1, i64 x2, i64 y2, i64 x, i64 y)
{
    bool onRows = x1 <= x2 && (y == y1 || y == y2) && x1 <= x && x <= x2;
    bool onColumns = (x == x1 || x == x2) && y1 < y && y < y2;
    return onRows || onColumns;
}

inline bool FillHas(i64 x1, i64 y1, i64 x2, i64 y2, i64 x, i64 y)
{
    return x1 <= x && x < x2 && y1 <= y && y < y2;
}

// The line's pixel at major coordinate `a`, if any, from the closed form of
// the error loop: after k steps the minor coordinate has moved
// floor((2 dMinor k + dMajor) / (2 dMajor)) times. Exact in 128 bits.
inline bool LineHas(i64 x1, i64 y1, i64 x2, i64 y2, i64 x, i64 y)
{
    i64 dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return false;
    bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    i64 a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    i64 da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    i64 a = xMajor ? x : y, b = xMajor ? y : x;
    i64 sa = da > 0 ? 1 : -1, sb = db > 0 ? 1 : db < 0 ? -1 : 0;
    i64 steps = da * sa, minor = db * sb;
    i64 k = (a - a1) * sa;
    if (k < 0 || k > steps) return false;
    i128 m = (i128(2) * minor * k + steps) / (i128(2) * steps);
    return i128(b) == i128(b1) + sb * m;
}

// The circle's and disc's definitions at any coordinates, in 128 bits.
inline bool CircleTest(i64 cx, i64 cy, i64 r, i64 x, i64 y, bool outline)
{
    if (r < 0) return false;
    if (r == 0) return x == cx && y == cy;
    const i128 dx = i128(x) - cx, dy = i128(y) - cy;
    const i128 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const i128 m = ax > ay ? ax : ay, q = dx * dx + dy * dy, r2 = i128(r) * r;
    return q - m < r2 && (!outline || r2 <= q + m);
}
inline bool CircleHas(i64 cx, i64 cy, i64 r, i64 x, i64 y)
{
    return CircleTest(cx, cy, r, x, y, true);
}
inline bool DiscHas(i64 cx, i64 cy, i64 r, i64 x, i64 y)
{
    return CircleTest(cx, cy, r, x, y, false);
}

// The classic midpoint circle, decision value from 1 - r: its octant
// 0 <= x <= y mirrored eight ways (duplicates and all).
inline std::vector<Pixel> ReferenceMidpointCircle(i64 cx, i64 cy, i64 r)
{
    std::vector<Pixel> out;
    i64 x = 0, y = r, d = 1 - r;
    while (x <= y) {
        for (i64 sx : {-1, 1})
            for (i64 sy : {-1, 1}) {
                out.push_back({cx + sx * x, cy + sy * y});
                out.push_back({cx + sx * y, cy + sy * x});
            }
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
    return out;
}

// Is the centre of pixel (x, y) inside the triangle, or on an edge with the
// triangle to its right (or on a top edge)? Doubled coordinates, 128 bits.
inline bool TriangleHas(i64 x1, i64 y1, i64 x2, i64 y2, i64 x3, i64 y3, i64 x, i64 y)
{
    const i128 px = 2 * i128(x) + 1, py = 2 * i128(y) + 1;
    const i128 vx[3] = {2 * i128(x1), 2 * i128(x2), 2 * i128(x3)};
    const i128 vy[3] = {2 * i128(y1), 2 * i128(y2), 2 * i128(y3)};
    auto cross = [](i128 ax, i128 ay, i128 bx, i128 by, i128 cx, i128 cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    const i128 area = cross(vx[0], vy[0], vx[1], vy[1], vx[2], vy[2]);
    if (area == 0) return false;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const i128 side = cross(vx[i], vy[i], vx[j], vy[j], px, py);
        if (side == 0) {
            // On the edge i-j: a top edge has the triangle below it; a left
            // edge has the third vertex right of it.
            const i128 third = cross(vx[i], vy[i], vx[j], vy[j], vx[k], vy[k]);
            const i128 rise = vy[j] - vy[i];
            const bool top = rise == 0 && vy[k] > vy[i];
            const bool left = rise != 0 && (rise > 0 ? -third : third) > 0;
            if (!top && !left) return false;
        } else if ((side > 0) != (area > 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace raster_reference
