// FillTriangle. A pixel is filled when its centre (x + 1/2, y + 1/2) is inside;
// a centre on an edge counts when the triangle lies to the edge's right. A
// centre's y is never an integer, so it never lies on a horizontal edge and
// the top-edge rule never has to be applied. Row y is then the half-open run
// from the left edge's S(y) to the right edge's S(y), where
// S(y) = ceil(x_edge(y + 1/2) - 1/2) is the first centre at or right of the
// edge (display/pixels/edge.h). S is found exactly for the first visible row
// and stepped row by row after that, like a Bresenham error term, so the
// work follows the visible rows wherever the vertices are.
#include "display/draw/screen_canvas.h"
#include "display/raster.h"

#include "display/pixels/block.h"
#include "display/pixels/edge.h"
#include "display/pixels/offset.h"

#include <cstdint>
#include <utility>

namespace {

using namespace raster;
using u64 = std::uint64_t;

// The sign of a * b - c * d, exactly, for magnitudes below 2^32: the products
// do not fit in an i64, their magnitudes do fit in a u64.
int SignOfDifference(i64 a, i64 b, i64 c, i64 d)
{
    auto sign = [](i64 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    auto magnitude = [](i64 u, i64 v) { return u64(u < 0 ? -u : u) * u64(v < 0 ? -v : v); };
    const int first = sign(a) * sign(b), second = sign(c) * sign(d);
    if (first != second) return first > second ? 1 : -1;
    const u64 m1 = magnitude(a, b), m2 = magnitude(c, d);
    return first * (m1 > m2 ? 1 : m1 < m2 ? -1 : 0);
}

template <class Pen>
void Triangle(const Target& t, int x1, int y1, int x2, int y2, int x3, int y3, Pen pen)
{
    EdgePoint a{x1, y1}, b{x2, y2}, c{x3, y3};
    // Sorted by y: a on top, c at the bottom; a to c is the long edge.
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    // Which side of the long edge b lies on; on it, the area is zero.
    const int side = SignOfDifference(b.x - a.x, c.y - a.y, b.y - a.y, c.x - a.x);
    if (side == 0) return;

    const i64 top = std::max<i64>(a.y, 0), bottom = std::min<i64>(c.y, t.height);
    if (top >= bottom) return;
    Edge longEdge(a, c, top);
    auto rows = [&](Edge shortEdge, i64 from, i64 to) {
        if (side > 0)
            EdgeRows(t, longEdge, shortEdge, from, to, pen);
        else
            EdgeRows(t, shortEdge, longEdge, from, to, pen);
    };
    const i64 middle = std::min(std::max<i64>(b.y, top), bottom);
    if (top < middle) rows(Edge(a, b, top), top, middle);  // above b: the short edge a to b
    if (middle < bottom) rows(Edge(b, c, middle), middle, bottom);  // from b down: b to c
}

}  // namespace

void FillTriangle(const Canvas& canvas, int x1, int y1, int x2, int y2, int x3, int y3, Color color)
{
    if (!Unshift(canvas, x1, y1, x2, y2, x3, y3)) return;
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) { Triangle(t, x1, y1, x2, y2, x3, y3, pen); });
}

// The forms without a canvas: thin wrappers that draw into the screen.
void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color)
{
    FillTriangle(ScreenCanvas("FillTriangle"), x1, y1, x2, y2, x3, y3, color);
}
