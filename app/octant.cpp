/*
 * Steps x right one pixel at a time, testing the next point's distance in floating point.
 */
#include "app/octant.h"

#include <cmath>

void PlotOctant(int cx, int cy, int radius, Color color)
{
    int x = 0;
    int y = radius;
    do {
        screen.SetPixel(cx + x, cy + y, color);
        x = x + 1;
        if (std::sqrt(double(x * x + y * y)) > double(radius)) y = y - 1;
    } while (x <= y);
}
