// Two pictures that show every primitive's contract at a glance: outlines,
// fills, lines of every kind, circles and triangles, and shapes cut by the
// screen's edges. Drawn by the golden-image test and by scripts/pictures.
#pragma once

#include "display/raster.h"

namespace scene {

constexpr int kWidth = 40;
constexpr int kHeight = 24;

const Color kOutline(0xFFE8C547u);  // DrawRect
const Color kFill(0xFF4C9BE8u);     // FillRect
const Color kLine(0xFFF2F2F2u);     // DrawLine
const Color kClipped(0xFFE8684Cu);  // shapes that reach past the edges

inline void Draw()
{
    DrawRect(1, 1, 10, 7, kOutline);      // corners (1,1) and (10,7) included
    FillRect(13, 1, 20, 8, kFill);        // x 13..19, y 1..7: far edges left out
    DrawRect(23, 1, 23, 1, kOutline);     // a single pixel
    DrawRect(26, 5, 22, 7, kOutline);     // x1 > x2: only the two columns' middle
    DrawLine(1, 10, 14, 14, kLine);       // shallow
    DrawLine(17, 10, 20, 21, kLine);      // steep
    DrawLine(23, 10, 33, 20, kLine);      // exact diagonal
    DrawLine(1, 17, 14, 17, kLine);       // horizontal
    DrawLine(36, 3, 36, 12, kLine);       // vertical
    DrawLine(-20, 30, 60, 14, kClipped);  // cut by the left, bottom and right edges
    FillRect(34, -5, 50, 2, kClipped);    // cut by the top and right edges
    DrawRect(-3, 19, 6, 30, kClipped);    // only its top row and right column show
}

// Circles and triangles on a 48 x 28 screen.
constexpr int kShapesWidth = 48;
constexpr int kShapesHeight = 28;

inline void DrawShapes()
{
    DrawCircle(7, 7, 6, kOutline);                  // outline, each pixel once
    FillCircle(22, 7, 6, kFill);                    // the disc: 13 wide, 13 tall,
    DrawCircle(22, 7, 6, kOutline);                 // and its outline on top
    DrawCircle(31, 3, 0, kOutline);                 // r = 0: the centre
    DrawCircle(34, 3, 1, kOutline);                 // r = 1: four neighbours
    DrawCircle(38, 3, 2, kOutline);                 // r = 2: twelve pixels
    FillTriangle(2, 26, 9, 15, 20, 26, kFill);      // either winding
    FillTriangle(23, 16, 33, 16, 23, 26, kFill);    // a rectangle cut along
    FillTriangle(33, 16, 33, 26, 23, 26, kLine);    // its diagonal: no seam, no gap
    DrawCircle(44, 22, 8, kClipped);                // cut by the right and bottom edges
    FillCircle(-1, 15, 4, kClipped);                // cut by the left edge
    FillTriangle(43, -6, 60, 4, 45, 11, kClipped);  // cut by the top and right edges
}

}  // namespace scene
