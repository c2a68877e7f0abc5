// Rect: a box of pixels, what buttons, boxes, clips and cameras are made of.
// The pixels x <= px < x + w and y <= py < y + h: half-open like FillRect's
// corners, so a box of w x h is exactly w x h pixels. Empty when w or h is 0
// or less. Any ints: every sum is worked out in 64 bits, and a result that
// would not fit an int is cut to the part that does.
#pragma once

#include "display/point.h"

#include <cstdint>

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }

    bool Contains(int px, int py) const
    {
        return !Empty() && px >= x && py >= y && std::int64_t(px) < std::int64_t(x) + w &&
               std::int64_t(py) < std::int64_t(y) + h;
    }
    bool Contains(Point p) const { return Contains(p.x, p.y); }

    // True when the two share a pixel; an empty rect shares none.
    bool Overlaps(const Rect& other) const { return !Intersection(other).Empty(); }

    // The pixels in both; Rect{} when they do not meet.
    Rect Intersection(const Rect& other) const
    {
        if (Empty() || other.Empty()) return Rect{};
        const std::int64_t left = x > other.x ? x : other.x;
        const std::int64_t top = y > other.y ? y : other.y;
        const std::int64_t right = Min(Right(), other.Right());
        const std::int64_t bottom = Min(Bottom(), other.Bottom());
        if (left >= right || top >= bottom) return Rect{};
        return Rect{int(left), int(top), int(right - left), int(bottom - top)};
    }

    // The smallest rect holding both; an empty one adds nothing. A union
    // wider than an int can hold is cut to INT_MAX pixels from its left.
    Rect Union(const Rect& other) const
    {
        if (other.Empty()) return Empty() ? Rect{} : *this;
        if (Empty()) return other;
        const std::int64_t left = x < other.x ? x : other.x;
        const std::int64_t top = y < other.y ? y : other.y;
        const std::int64_t right = Max(Right(), other.Right());
        const std::int64_t bottom = Max(Bottom(), other.Bottom());
        return Rect{int(left), int(top), int(Min(right - left, kIntMax)),
                    int(Min(bottom - top, kIntMax))};
    }

    // The same size, dx and dy further; the position is held within the ints
    // (saturated), the size kept.
    Rect Moved(int dx, int dy) const
    {
        return Rect{Saturate(std::int64_t(x) + dx), Saturate(std::int64_t(y) + dy), w, h};
    }

    // One past the last column and row, in 64 bits.
    std::int64_t Right() const { return std::int64_t(x) + w; }
    std::int64_t Bottom() const { return std::int64_t(y) + h; }

private:
    static constexpr std::int64_t kIntMax = 2147483647;
    static constexpr std::int64_t kIntMin = -kIntMax - 1;
    static std::int64_t Min(std::int64_t a, std::int64_t b) { return a < b ? a : b; }
    static std::int64_t Max(std::int64_t a, std::int64_t b) { return a > b ? a : b; }
    static int Saturate(std::int64_t v)
    {
        return int(v < kIntMin ? kIntMin : v > kIntMax ? kIntMax : v);
    }
};
