/*
 * Computes the lengths, turns, angles and pixel rounding of a Vec2, with the trigonometry and
 * range checks done in double and narrowed only at the end.
 */
#include "game/vec2.h"

#include <climits>
#include <cmath>

// hypot does not overflow midway, so (3e30, 4e30) gives 5e30 where the root of LengthSquared would
// be infinite.
float Vec2::Length() const { return std::hypot(x, y); }

Vec2 Vec2::Normalized() const
{
    const float length = Length();
    return length == 0 ? Vec2{} : *this / length;
}

Vec2 Vec2::Rotated(float degrees) const
{
    // Quarter turns exactly, so that a turned grid stays on the grid.
    const double turn = std::fmod(double(degrees), 360.0);
    // fmod keeps the sign of its dividend: -450 leaves -90, which becomes 270 and meets the exact
    // case below.
    const double whole = turn < 0 ? turn + 360 : turn;
    double c, s;
    if (whole == 0) {
        c = 1, s = 0;
    } else if (whole == 90) {
        c = 0, s = 1;
    } else if (whole == 180) {
        c = -1, s = 0;
    } else if (whole == 270) {
        c = 0, s = -1;
    } else {
        const double radians = whole * (3.14159265358979323846 / 180.0);
        c = std::cos(radians);
        s = std::sin(radians);
    }
    return {float(x * c - y * s), float(x * s + y * c)};
}

float Vec2::Angle() const
{
    // -0.0 passes this test too; atan2 would give 180 degrees for (-0.0, 0).
    if (x == 0 && y == 0) return 0;
    const double a = std::atan2(double(y), double(x)) * (180.0 / 3.14159265358979323846);
    return a == -180 ? 180.0f : float(a);
}

namespace {

int RoundToInt(float v)
{
    if (std::isnan(v)) return 0;
    const double r = std::round(double(v));  // halves away from 0
    // Infinities end here or on the next line; casting a value outside the int range would be
    // undefined.
    if (r <= double(INT_MIN)) return INT_MIN;
    if (r >= double(INT_MAX)) return INT_MAX;
    return int(r);
}

}  // namespace

Point Vec2::Rounded() const { return Point{RoundToInt(x), RoundToInt(y)}; }
