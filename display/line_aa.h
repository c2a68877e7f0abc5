// Anti-aliased lines, Wu's method, into a Canvas or into `screen`'s buffer.
#pragma once

#include "display/canvas.h"
#include "display/screen.h"

// The segment between the centres of the end pixels (x1, y1) and (x2, y2).
// At each step along the major axis (x when |dx| >= |dy|) the two pixels
// straddling the exact line get weights summing to exactly 255: where the
// line is q + f (0 <= f < 1) pixels from the start along the minor axis,
// the pixel at q gets 255 - round(255 f) and the one at q + 1 round(255 f),
// each within one of 255 (1 - its distance to the line). Both ends, and
// every step of a horizontal, vertical or 45° line, are at full weight on
// exactly DrawLine's pixels; a weight of 0 writes nothing. Drawn the other
// way round the weights agree within one. A zero-length line draws
// nothing, as DrawLine's does.
//
// Each pixel is written once with the colour whose alpha is
// round(alpha * weight / 255): blended over what is there (display/blend.h)
// on Copy, Mask and Blend canvases, since a coverage is a blend, and added
// on Add canvases. Any int arguments; cut exactly to the canvas, the work
// bounded by the visible steps.
void DrawLineAA(int x1, int y1, int x2, int y2, Color color);
void DrawLineAA(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color);
