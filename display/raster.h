// Raster primitives: exact integer drawing into `screen`'s pixel buffer.
//
// Every primitive writes exactly the pixels of its set below that lie on the
// screen, and nothing else: off-screen parts are cut away, never redrawn, so a
// clipped line keeps its slope. Without a buffer nothing is written. Any int
// arguments are accepted, and the work done is bounded by the pixels written.
#pragma once

#include "display/screen.h"

// Outline, both corners included: rows y1 and y2 from x1 to x2 (none when
// x1 > x2), then columns x1 and x2 strictly between the rows (none unless
// y2 > y1 + 1). DrawRect(4, 1, 1, 3) draws only (4, 2) and (1, 2).
void DrawRect(int x1, int y1, int x2, int y2, Color color);

// Filled, half-open: every (x, y) with x1 <= x < x2 and y1 <= y < y2, so the
// far edges are left out and a reversed or empty rectangle draws nothing.
void FillRect(int x1, int y1, int x2, int y2, Color color);

// Bresenham line from (x1, y1) to (x2, y2), both ends included; a line whose
// ends coincide draws nothing. Half-way ties go one step toward the end
// point, so (0,0)-(2,1) draws (1,1) but (2,1)-(0,0) draws (1,0).
void DrawLine(int x1, int y1, int x2, int y2, Color color);
