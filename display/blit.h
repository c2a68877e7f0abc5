// Blit: one canvas drawn into another, each source pixel through the
// target's DrawMode, with flips, an integer scale and a tint.
#pragma once

#include "display/canvas.h"
#include "display/color.h"

// What a blit does to its source on the way; the defaults change nothing.
struct BlitOptions {
    bool flipX = false;  // the source's columns right to left
    bool flipY = false;  // its rows bottom to top
    int scale = 1;       // each source pixel a scale x scale block; below 1 draws nothing
    Color tint = Color(0xFFFFFFFFu);  // each channel, alpha too, times tint / 255 (rounded)
};

// Draws `source` with its top-left corner at (x, y) of `target`: Copy stores
// the (tinted) words, alpha included; Mask skips those with alpha 0; Blend
// and Add use display/blend.h. Any ints and scale: cut exactly to the target,
// work bounded by the pixels written, nothing allocated. Source and target
// may overlap (parts of one image): the result is as if the source had been
// read first.
void Blit(const Canvas& target, int x, int y, const Canvas& source,
          const BlitOptions& options = BlitOptions());
