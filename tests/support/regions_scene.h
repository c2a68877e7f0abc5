// The polygons' and flood fill's picture: a star filled by each rule, a
// concave outline flood-filled from inside, and polygons cut by the edges.
// Drawn by the golden-image test and by scripts/pictures, in the colours of
// the primitives' scenes (tests/support/primitives_scene.h).
#pragma once

#include "display/flood_fill.h"
#include "display/polygon.h"
#include "tests/support/primitives_scene.h"

namespace scene {

constexpr int kRegionsWidth = 48;
constexpr int kRegionsHeight = 28;

inline void DrawRegions()
{
    const Point star[] = {{7, 1}, {12, 16}, {0, 6}, {14, 6}, {2, 16}};
    FillPolygon(star, 5, kFill, FillRule::EvenOdd);  // the middle, wound twice, left out
    const Point star2[] = {{23, 1}, {28, 16}, {16, 6}, {30, 6}, {18, 16}};
    FillPolygon(star2, 5, kLine, FillRule::NonZero);  // the middle filled
    const Point hook[] = {{33, 2}, {45, 2}, {45, 14}, {39, 14},
                          {39, 8}, {36, 8}, {36, 14}, {33, 9}};
    DrawPolygon(hook, 8, kOutline);  // concave, each corner pixel once
    FloodFill(41, 4, kFill);         // inside it, stopped by the outline
    const Point wedge[] = {{-6, 19}, {20, 26}, {-1000000000, 40}};
    FillPolygon(wedge, 3, kClipped);  // cut by the left and bottom edges
    const Point arrow[] = {{26, 27}, {34, 19}, {42, 27}, {34, 23}};
    DrawPolygon(arrow, 4, kOutline);  // a concave outline
    const Point corner[] = {{44, 17}, {60, 17}, {60, 40}};
    FillPolygon(corner, 3, kClipped);  // cut by the right and bottom edges
}

}  // namespace scene
