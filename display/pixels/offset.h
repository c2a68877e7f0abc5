// The one step every drawing call takes for an offset canvas (Canvas::Offset):
// at its entry the coordinates are moved by the origin, so the code behind
// the entry never sees one.
// Only the primitives' own files include this.
#pragma once

#include "display/canvas.h"
#include "display/point.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace raster {

// v - origin into v; nonzero when that does not fit an int. Branch-free:
// an offset canvas's entry costs a few adds, not a jump per coordinate.
inline std::uint64_t MoveBy(std::int64_t origin, int& v)
{
    const std::int64_t moved = std::int64_t(v) - origin;
    v = int(moved);
    return (std::uint64_t(moved) + 0x80000000u) >> 32;
}

// The coordinates, given as x, y, x, y, ..., moved from the canvas's
// coordinates into those of its pixels, in 64 bits: what every drawing call
// does first, after which its code reads only the canvas's pixels, sizes,
// stride and mode, never the origin. False when a moved coordinate does not
// fit an int: the caller then draws nothing (the rule display/canvas.h
// states), so nothing is drawn in a wrong place. A canvas without an offset
// costs one test.
template <class... Ints> inline bool Unshift(const Canvas& canvas, Ints&... xy)
{
    if ((canvas.originX | canvas.originY) == 0) return true;
    [[maybe_unused]] const std::int64_t origins[2] = {canvas.originX, canvas.originY};
    [[maybe_unused]] int axis = 0;
    std::uint64_t outside = 0;
    ((outside |= MoveBy(origins[axis++ & 1], xy)), ...);
    return outside == 0;
}

// The same with the canvas's pixels as a canvas without an origin, for a
// call that hands them on to other drawing calls (text's backgrounds).
template <class... Ints> inline bool UnshiftInto(const Canvas& canvas, Canvas& plain, Ints&... xy)
{
    plain = canvas;
    plain.originX = plain.originY = 0;
    return Unshift(canvas, xy...);
}

// The points moved likewise: `points` itself for a canvas without an offset,
// else `moved` filled with them; null when one does not fit an int.
inline const Point* UnshiftPoints(const Canvas& canvas, const Point* points, int count,
                                  std::vector<Point>& moved)
{
    if ((canvas.originX | canvas.originY) == 0 || points == nullptr || count < 1) return points;
    moved.assign(points, points + count);
    for (Point& p : moved)
        if ((MoveBy(canvas.originX, p.x) | MoveBy(canvas.originY, p.y)) != 0) return nullptr;
    return moved.data();
}

// A position in plain's coordinates back in the canvas's, held to the ints.
inline int Reshift(std::int64_t origin, int v)
{
    const std::int64_t back = std::int64_t(v) + origin;
    return int(back < INT_MIN ? INT_MIN : back > INT_MAX ? INT_MAX : back);
}

}  // namespace raster
