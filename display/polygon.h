// Polygons: filled by a fill rule, or outlined by lines, into a Canvas or
// into `screen` for the forms without one. As for every primitive
// (display/raster.h), only the set's pixels on the canvas are written, each
// once, through the canvas's DrawMode; any int coordinates are accepted.
#pragma once

#include "display/canvas.h"
#include "display/point.h"
#include "display/screen.h"

#include <cstdint>

// Which centres a self-crossing outline encloses: EvenOdd those an odd
// number of edges away from the outside, NonZero those the outline winds
// around at all.
enum class FillRule : std::uint8_t { EvenOdd, NonZero };

// The outline runs from points[0] to points[count - 1] and back to
// points[0]. A pixel is filled when its centre (x + 1/2, y + 1/2) is inside
// by `rule`; a centre exactly on an edge belongs to the region on the edge's
// right (looking along increasing x: the pixels right of a left edge), the
// rule of FillTriangle. So a triangle is FillTriangle's set, a convex polygon
// is its fan of triangles, and polygons that share edges write each pixel
// once. Concave and self-crossing outlines, repeated and collinear points
// are fine; count < 3, a null `points` or no area draws nothing. Memory
// grows with count, never with the coordinates.
void FillPolygon(const Canvas& canvas, const Point* points, int count, Color color,
                 FillRule rule = FillRule::EvenOdd);
void FillPolygon(const Point* points, int count, Color color, FillRule rule = FillRule::EvenOdd);

// The closed loop of DrawLines from each point to the next and from the last
// back to the first; a pixel on several lines is written once. One point
// draws nothing (a line whose ends coincide), count < 1 or a null `points`
// nothing either.
void DrawPolygon(const Canvas& canvas, const Point* points, int count, Color color);
void DrawPolygon(const Point* points, int count, Color color);
