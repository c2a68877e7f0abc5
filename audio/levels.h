// The levels a caller hands to the mixer, brought into range the same way by
// every call that takes one: a volume to 0 .. 1, a pan to -1 .. +1. NaN is
// the harmless value of each: silence, and both speakers unchanged.
#pragma once

#include <cmath>

inline double ClampUnit(double v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;  // NaN fails v > 0: 0
}

inline double ClampPan(double p) { return std::isnan(p) ? 0 : p < -1 ? -1 : p > 1 ? 1 : p; }
