// The scalar functions of the physics in one place. Every sine, cosine, square root and arc cosine of the
// step goes through here, in 32-bit floats, so that the results depend only on this file and the build.
#pragma once

#include <cmath>

inline constexpr float kPi = 3.1415927f;
// Degrees to radians as the system has always rounded it (pi / 180 as a 32-bit float).
inline constexpr float kDegreesToRadians = 0.017453292f;

inline float Sqrt(float x) { return std::sqrt(x); }
inline float Sin(float a) { return std::sin(a); }
inline float Cos(float a) { return std::cos(a); }
inline float Acos(float x) { return std::acos(x); }
inline float Pow(float x, float y) { return std::pow(x, y); }
inline float Abs(float x) { return std::fabs(x); }
