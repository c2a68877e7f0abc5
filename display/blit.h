// Blit: one canvas drawn into another, each source pixel through the
// target's DrawMode, with flips, an integer scale and a tint; BlitRotated:
// the same turned by any angle and scaled by any factor.
#pragma once

#include "display/canvas.h"
#include "display/color.h"
#include "display/screen.h"

// What a blit does to its source on the way; the defaults change nothing.
struct BlitOptions {
    bool flipX = false;  // the source's columns right to left
    bool flipY = false;  // its rows bottom to top
    int scale = 1;       // each source pixel a scale x scale block; below 1 draws nothing
    Color tint = Color(0xFFFFFFFFu);  // each channel, alpha too, times tint / 255 (rounded)
    bool smooth = false;  // BlitRotated: bilinear sampling (Blit has no fractions to smooth)
};

// Draws `source` with its top-left corner at (x, y) of `target`: Copy stores
// the (tinted) words, alpha included; Mask skips those with alpha 0; Blend
// and Add use display/blend.h. Any ints and scale: cut exactly to the target,
// work bounded by the pixels written, nothing allocated. Source and target
// may overlap (parts of one image): the result is as if the source had been
// read first.
void Blit(const Canvas& target, int x, int y, const Canvas& source,
          const BlitOptions& options = BlitOptions());

// Draws `source` turned `degrees` clockwise (as seen, y growing downwards)
// and scaled by scale · options.scale, its centre on the point (x, y) of
// `target` (pixel corners are integers: a 10 x 6 source at (20, 20), 0
// degrees, covers x 15..24, y 17..22). The flips apply to the source first;
// tint and the target's mode as for Blit. Which source pixel a target pixel
// shows is defined in integers, the same on every machine:
//
//   C = round(65536 · cos θ / s), S = round(65536 · sin θ / s), halves away
//   from 0, with s the whole scale and cos, sin exactly 1, 0 or -1 at
//   multiples of 90 degrees (elsewhere the toolkit's own series, in double
//   arithmetic without fused steps). Target pixel (px, py), with DX =
//   2(px - x) + 1 and DY = 2(py - y) + 1, shows source pixel
//   (floor(A / 131072), floor(B / 131072)) where A = w · 65536 + C · DX +
//   S · DY and B = h · 65536 - S · DX + C · DY, when it lies in the w x h
//   source; every other pixel is left alone.
//
// So 0 degrees at a scale n is Blit at scale n when n · w and n · h are
// even and n² · max(w, h) <= 131072 (at any size when 65536 / n is an
// integer); 180 degrees is that with both flips, 90 a clockwise quarter turn.
//
// options.smooth: bilinear between source pixel centres. With u = (A +
// 65536) / 131072 - 1, v likewise from B, and fx, fy the top 8 bits of their
// fractions, the four source pixels around (u, v) weigh (256 - fx)(256 - fy),
// fx(256 - fy), (256 - fx)fy and fx·fy; those past the edge are transparent
// black. Out: alpha = round(Σ weight · alpha / 65536), each colour channel
// round(Σ weight · alpha · channel / Σ weight · alpha), or round(Σ weight ·
// channel / 65536) where no alpha weighs, halves up. So no dark fringes, a
// uniform source keeps its colour, 0 degrees at scale 1 on the pixel grid is
// the plain copy, and the edge fades over one pixel. Drawn are the pixels
// with -65024 <= A < 131072 · w + 65536 and B likewise, where some inside
// pixel weighs.
//
// Draws nothing when the scale is not finite and positive, options.scale is
// below 1, the angle is not finite, or source and target share pixels
// (canvases of different strides whose memory meets count as sharing). Any
// ints: cut exactly to the target, work bounded by the rows and pixels the
// turned source covers there, nothing allocated.
void BlitRotated(const Canvas& target, int x, int y, const Canvas& source, double degrees,
                 double scale = 1.0, const BlitOptions& options = BlitOptions());
// The same into the screen's buffer.
void BlitRotated(int x, int y, const Canvas& source, double degrees, double scale = 1.0,
                 const BlitOptions& options = BlitOptions());
