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
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        words_.assign(std::size_t(width * height + 2 * kGuardWords), kGuard);
        std::fill_n(words_.begin() + kGuardWords, width * height, kPaper);
        screen.width = width;
        screen.height = height;
        screen.pixels = words_.data() + kGuardWords;
    }
    ~Canvas() { screen.pixels = nullptr; }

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

}  // namespace raster_reference
