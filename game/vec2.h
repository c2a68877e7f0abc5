// Vec2: a 2D vector of floats for positions, speeds and directions, in the
// screen's axes (x to the right, y downwards, so a positive angle turns
// clockwise as seen). Arithmetic is plain float arithmetic: the same
// operations on every machine, but no promise of the same last bit between
// compilers (positions a replay must reproduce belong in integers).
#pragma once

#include "display/point.h"

struct Vec2 {
    float x = 0;
    float y = 0;

    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    Vec2& operator/=(float s) { return *this = *this / s; }
    bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    bool operator!=(Vec2 o) const { return !(*this == o); }

    float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    // The z of the 3D cross product: positive when o lies clockwise of this
    // as seen (y downwards).
    float Cross(Vec2 o) const { return x * o.y - y * o.x; }
    float LengthSquared() const { return x * x + y * y; }
    float Length() const;
    // Length 1 in the same direction; the zero vector stays zero.
    Vec2 Normalized() const;
    // Turned `degrees` clockwise as seen, exactly at multiples of 90 degrees
    // ((1, 0) turned 90 is (0, 1)).
    Vec2 Rotated(float degrees) const;
    // The direction in degrees, -180 < a <= 180, from the x axis toward y (0
    // for the zero vector).
    float Angle() const;
    // The nearest pixel position, halves away from 0; beyond the ints the
    // nearest int, and NaN 0.
    Point Rounded() const;
};

inline Vec2 operator*(float s, Vec2 v) { return v * s; }
inline Vec2 ToVec2(Point p) { return {float(p.x), float(p.y)}; }
inline float Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }
// a at t = 0, b at t = 1, a straight line through both for other t.
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
