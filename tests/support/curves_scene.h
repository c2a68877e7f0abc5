// The curves and thick lines at a glance: ellipse outlines and fills, flat
// ones with closed tips, rings that tile, thick rectangles, capsules, a
// polyline and anti-aliased lines, and shapes cut by the edges. Drawn by the
// golden-image test and by scripts/pictures.
#pragma once

#include "display/ellipse.h"
#include "display/line_aa.h"
#include "display/raster.h"
#include "tests/support/primitives_scene.h"

namespace scene {

constexpr int kCurvesWidth = 64;
constexpr int kCurvesHeight = 36;

inline void DrawCurves()
{
    DrawEllipse(9, 6, 8, 5, kOutline);        // outline, 17 x 11
    FillEllipse(28, 6, 8, 5, kFill);          // its fill, and the
    DrawEllipse(28, 6, 8, 5, kOutline);       // outline on top
    DrawEllipse(50, 3, 11, 1, kOutline);      // flat: the tips closed
    DrawEllipse(50, 8, 11, 0, kLine);         // ry = 0: a straight run
    DrawCircle(8, 20, 6, 2, kOutline);        // rings of widths 2, 2
    DrawCircle(8, 20, 4, 2, kFill);           // and the rest: no gap,
    DrawCircle(8, 20, 2, 9, kLine);           // no pixel twice
    DrawEllipse(25, 20, 8, 5, 3, kFill);      // a ring 3 thick
    DrawRect(36, 14, 46, 24, 2, kOutline);    // a thick rectangle
    DrawThickLine(50, 13, 61, 22, 3, kLine);  // a capsule, width 3
    const Point zigzag[] = {{2, 33}, {8, 28}, {14, 33}, {20, 28}};
    DrawPolyline(zigzag, 4, 2, kFill);           // joints drawn once
    DrawLineAA(23, 27, 29, 33, colors::white);   // 45 degrees: full weight
    DrawLineAA(31, 34, 47, 28, colors::white);   // Wu: the weights as digits
    DrawEllipse(62, 31, 8, 6, kClipped);         // cut by the right and bottom
    DrawThickLine(47, 39, 51, 30, 3, kClipped);  // cut by the bottom edge
}

}  // namespace scene
