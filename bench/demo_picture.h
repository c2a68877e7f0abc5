// The demo's picture as a plain 640 x 480 ARGB buffer: black, and the octant
// of radius 150 around the centre in white by the demo's own rule. What the
// whole-process baselines (minimal_circle, window_surface) put on screen
// without the toolkit.
#pragma once

#include <cmath>
#include <cstdint>

inline void DrawDemoPicture(std::uint32_t (&pixels)[640 * 480])
{
    for (std::uint32_t& p : pixels) p = 0xFF000000u;
    int x = 0, y = 150;
    do {
        pixels[(320 + x) + (240 + y) * 640] = 0xFFFFFFFFu;
        ++x;
        if (std::sqrt(double(x * x + y * y)) > 150.0) --y;
    } while (x <= y);
}
