// The scalar functions of the physics in one place. Every sine, cosine, square root and arc cosine of the
// step goes through here, in 32-bit floats, so that the results depend only on this file and the build.
// The constants that go with them are in scalar_math.h.
#pragma once

#include <cmath>

inline float Sqrt(float x) { return std::sqrt(x); }
inline float Sin(float a) { return std::sin(a); }
inline float Cos(float a) { return std::cos(a); }
inline float Acos(float x) { return std::acos(x); }
inline float Pow(float x, float y) { return std::pow(x, y); }
inline float Abs(float x) { return std::fabs(x); }
