// The demo's picture: one eighth of a circle, plotted pixel by pixel.
#pragma once

#include "display/screen.h"

// Plots into `screen` the octant of the circle of `radius` around (cx, cy)
// that starts straight below the centre and runs right and up to the 45°
// diagonal: x counts up from 0, y starts at radius and steps up by one
// whenever x² + y² has grown past radius². Writes about radius / √2 pixels.
void PlotOctant(int cx, int cy, int radius, Color color);
