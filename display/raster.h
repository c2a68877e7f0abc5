// Raster primitives: exact integer drawing into a Canvas, or into `screen`'s
// pixel buffer for the forms without one.
//
// Every primitive writes exactly the pixels of its set below that lie on the
// canvas, and nothing else: off-canvas parts are cut away, never redrawn, so a
// clipped line keeps its slope. Coordinates are relative to the canvas's
// top-left corner; a region's neighbours are never touched. An empty canvas
// is left alone; a form without a canvas called while the screen has no
// buffer ends the program with one line (display/screen.h). Any int
// arguments are accepted, and the work done is bounded by the pixels
// written. Each pixel of the set is written once, through the canvas's
// DrawMode (display/canvas.h). On an offset canvas (Canvas::Offset) the
// coordinates are moved by its origin first, as display/canvas.h says.
#pragma once

#include "display/canvas.h"
#include "display/point.h"
#include "display/rect.h"
#include "display/screen.h"

// Every pixel of the canvas.
void Clear(const Canvas& canvas, Color color);
// Pixel (x, y) when it is on the canvas; nothing otherwise.
void SetPixel(const Canvas& canvas, int x, int y, Color color);
// Pixel (x, y), or Color(0) (transparent black) when it is off the canvas.
Color GetPixel(const Canvas& canvas, int x, int y);

// Outline, both corners included: rows y1 and y2 from x1 to x2 (none when
// x1 > x2), then columns x1 and x2 strictly between the rows (none unless
// y2 > y1 + 1). DrawRect(4, 1, 1, 3) draws only (4, 2) and (1, 2).
void DrawRect(int x1, int y1, int x2, int y2, Color color);
void DrawRect(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color);
// `width` pixels thick: every (x, y) of the closed rectangle x1..x2 by
// y1..y2 within `width` of its border (x - x1, x2 - x, y - y1 or y2 - y
// below width), corners included; width 1 is the outline above. A width
// below 1, x1 > x2 or y1 > y2 draws nothing.
void DrawRect(int x1, int y1, int x2, int y2, int width, Color color);
void DrawRect(const Canvas& canvas, int x1, int y1, int x2, int y2, int width, Color color);

// Filled, half-open: every (x, y) with x1 <= x < x2 and y1 <= y < y2, so the
// far edges are left out and a reversed or empty rectangle draws nothing.
void FillRect(int x1, int y1, int x2, int y2, Color color);
void FillRect(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color);

// The same box as a Rect (display/rect.h): FillRect covers exactly its w x h
// pixels, DrawRect its border pixels (the top and bottom rows, then the left
// and right columns between them), so a button's box and its outline are the
// same Rect. An empty rect draws nothing; any ints (the far edges are worked
// out in 64 bits, never wrapped).
void FillRect(const Rect& rect, Color color);
void FillRect(const Canvas& canvas, const Rect& rect, Color color);
void DrawRect(const Rect& rect, Color color);
void DrawRect(const Canvas& canvas, const Rect& rect, Color color);

// Bresenham line from (x1, y1) to (x2, y2), both ends included; a line whose
// ends coincide draws nothing. Half-way ties go one step toward the end
// point, so (0,0)-(2,1) draws (1,1) but (2,1)-(0,0) draws (1,0).
void DrawLine(int x1, int y1, int x2, int y2, Color color);
void DrawLine(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color);

// A capsule: every pixel whose centre lies within width / 2 of the segment
// between the two end pixels' centres, boundary included, decided exactly
// in integers (4 d² <= width²). Round ends, so a zero-length line is a dot
// of that diameter. A width below 1 draws nothing.
void DrawThickLine(int x1, int y1, int x2, int y2, int width, Color color);
void DrawThickLine(const Canvas& canvas, int x1, int y1, int x2, int y2, int width, Color color);

// The union of the capsules of points[i] to points[i + 1], each pixel
// written once, so joints do not blend twice; one point is a dot. A null
// pointer, count < 1 or width < 1 draws nothing. Memory grows with count.
void DrawPolyline(const Point* points, int count, int width, Color color);
void DrawPolyline(const Canvas& canvas, const Point* points, int count, int width, Color color);

// Circle outline around (cx, cy). With dx = x - cx, dy = y - cy,
// M = max(|dx|, |dy|) and q = dx² + dy², pixel (x, y) is on it exactly when
// q - M < r² <= q + M: the midpoint algorithm's octant mirrored eight ways,
// each pixel written once. r = 1 draws the centre's four neighbours, r = 0
// the centre alone, r < 0 nothing.
void DrawCircle(int cx, int cy, int r, Color color);
void DrawCircle(const Canvas& canvas, int cx, int cy, int r, Color color);
// A ring `width` pixels thick: FillCircle(r) minus FillCircle(r - width)
// (nothing removed when r - width < 0), so rings of consecutive widths tile
// the disc. The same as DrawEllipse(cx, cy, r, r, width) of
// display/ellipse.h. A width below 1 draws nothing.
void DrawCircle(int cx, int cy, int r, int width, Color color);
void DrawCircle(const Canvas& canvas, int cx, int cy, int r, int width, Color color);

// Disc: every pixel with q - M < r², so the outline and all between its
// pixels on each row; 2r + 1 pixels wide and tall. r = 0 draws the centre,
// r < 0 nothing.
void FillCircle(int cx, int cy, int r, Color color);
void FillCircle(const Canvas& canvas, int cx, int cy, int r, Color color);

// Every pixel whose centre (x + 1/2, y + 1/2) lies inside the triangle; a
// centre exactly on an edge counts only for a left edge (the triangle to its
// right) or a top one. Either winding; zero area draws nothing. Triangles
// that tile a region write each of its pixels exactly once, and a rectangle
// cut along a diagonal fills what FillRect fills for it.
void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, Color color);
void FillTriangle(const Canvas& canvas, int x1, int y1, int x2, int y2, int x3, int y3,
                  Color color);
