// Ellipses: axis-aligned, integer radii, exact integer pixel sets, into a
// Canvas or into `screen`'s buffer for the forms without one. As for the
// primitives of display/raster.h: any int arguments, only the set's pixels
// on the canvas are written, each once, through the canvas's DrawMode, and
// the work follows the visible rows.
#pragma once

#include "display/canvas.h"
#include "display/screen.h"

// The fill. With a = |x - cx|, b = |y - cy| and the ellipse's inside
// E = { (u, v) : u²/rx² + v²/ry² < 1 }, pixel (x, y) is filled when one of
// the two midpoints towards the centre lies in E: (a - 1/2, b) or
// (a, b - 1/2). Each row is one run, rx + rx + 1 pixels on the middle row,
// the set 2ry + 1 rows tall. With rx == ry it is exactly FillCircle's disc.
// A radius of 0 gives the straight run of 2r + 1 pixels along the other
// axis (both 0: the centre); a negative radius draws nothing.
void FillEllipse(int cx, int cy, int rx, int ry, Color color);
void FillEllipse(const Canvas& canvas, int cx, int cy, int rx, int ry, Color color);

// The outline: the pixels of the fill with a 4-neighbour outside it. Where
// the curve is flatter than 45 degrees that is the pixel nearest it in each
// column, where it is steeper the one nearest it in each row, and the
// tips of flat or tall ellipses are closed. One 8-connected loop with no
// 2 x 2 block, 2rx + 1 by 2ry + 1 around the centre, symmetric about both
// axes; swapping rx and ry transposes it; rx == ry gives DrawCircle's set.
void DrawEllipse(int cx, int cy, int rx, int ry, Color color);
void DrawEllipse(const Canvas& canvas, int cx, int cy, int rx, int ry, Color color);

// A ring `width` pixels thick: the fill of (rx, ry) minus the fill of
// (rx - width, ry - width), where an inner radius below 0 removes nothing.
// Rings of consecutive widths tile the fill with no gap and no overlap. A
// width below 1 draws nothing.
void DrawEllipse(int cx, int cy, int rx, int ry, int width, Color color);
void DrawEllipse(const Canvas& canvas, int cx, int cy, int rx, int ry, int width, Color color);
