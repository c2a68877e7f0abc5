// Flood fill into a Canvas, or into `screen` for the form without one.
#pragma once

#include "display/canvas.h"
#include "display/screen.h"

#include <cstdint>

// Which neighbours a region reaches: Four the pixels left, right, above and
// below; Eight the diagonal ones too.
enum class Connectivity : std::uint8_t { Four, Eight };

// Every pixel of the canvas connected to (x, y) through neighbours holding
// the same 32-bit word as (x, y), alpha included, gets `color` through the
// canvas's DrawMode, each once: the region is found before any of it is
// drawn, so Blend and Add see each pixel as it was. A seed off the canvas
// draws nothing, and so does a Copy (or Mask, or opaque Blend) of the seed's
// own word. Nothing outside the canvas (a Region's neighbours) is read or
// written. No recursion: the memory is a queue of runs and, for Blend and
// Add, a bit per pixel of the canvas; far below the canvas's own size.
void FloodFill(const Canvas& canvas, int x, int y, Color color,
               Connectivity connectivity = Connectivity::Four);
void FloodFill(int x, int y, Color color, Connectivity connectivity = Connectivity::Four);
