// For the polygon tests and the fuzz target: the fill's set as a test of one
// pixel at a time, at any coordinates. The winding number of the outline
// around the pixel's centre, in doubled coordinates and 128 bits, counting
// an edge when the centre lies on it or right of it (so a centre on an edge
// belongs to the region on the edge's right).
#pragma once

#include "display/point.h"
#include "display/polygon.h"

#include <cstdint>
#include <vector>

namespace polygon_reference {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

inline int WindingAt(const std::vector<Point>& points, i64 x, i64 y)
{
    const i128 px = 2 * i128(x) + 1, py = 2 * i128(y) + 1;
    int winding = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = points[i], b = points[(i + 1) % n];
        const i128 ax = 2 * i128(a.x), ay = 2 * i128(a.y), bx = 2 * i128(b.x), by = 2 * i128(b.y);
        if (ay < py && py < by && (px - ax) * (by - ay) >= (bx - ax) * (py - ay)) ++winding;
        if (by < py && py < ay && (px - bx) * (ay - by) >= (ax - bx) * (py - by)) --winding;
    }
    return winding;
}

inline bool PolygonHas(const std::vector<Point>& points, FillRule rule, i64 x, i64 y)
{
    if (points.size() < 3) return false;
    const int winding = WindingAt(points, x, y);
    return rule == FillRule::EvenOdd ? winding % 2 != 0 : winding != 0;
}

}  // namespace polygon_reference
