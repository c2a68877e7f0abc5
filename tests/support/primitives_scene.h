// One picture that shows every primitive's contract at a glance: outlines,
// fills, lines of every kind, and shapes cut by the screen's edges. Drawn on
// a 40 x 24 screen by the golden-image test and by scripts/pictures.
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

}  // namespace scene
