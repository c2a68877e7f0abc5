// What the consumer draws: shared with the test that checks its saved file.
#pragma once

#include "display/raster.h"
#include "game/collide.h"

inline void DrawConsumerPicture()
{
    screen.Clear(Color(10, 20, 30, 255));
    FillRect(2, 2, 30, 10, Color(200, 40, 40, 255));
    DrawLine(0, 23, 39, 0, Color(255, 255, 255, 255));
    FillCircle(28, 16, 5, Color(40, 200, 90, 128));  // half transparent: alpha is kept
    FillTriangle(1, 22, 12, 12, 16, 22, Color(250, 200, 0, 0));
    DrawCircle(8, 16, 3, Color(90, 90, 250, 255));
    // The game library, linked: a box outlined green where it meets the disc.
    const Rect box{30, 18, 8, 5};
    DrawRect(box, Overlaps(Circle{28, 16, 5}, box) ? Color(0, 255, 0, 255) : Color(255, 0, 0, 255));
}
