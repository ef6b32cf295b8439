// The lane operations of the joint solvers (joints.cpp, joint_point_pair.cpp): vectors as the lanes
// (x y z _) of one register, each lane doing the float operations of the Vector3 function it stands
// for, in its order, so that every result is that function's bit for bit.
#pragma once

#include "base/float_lanes.h"
#include "base/vector3.h"

namespace joint_lanes {

using float_lanes::Float4;
using float_lanes::Int4;
using float_lanes::Splat;

// Lanes i0..i3 picked from a (0-3) and b (4-7).
template <int i0, int i1, int i2, int i3>
[[gnu::always_inline]] inline Float4 Pick(Float4 a, Float4 b) {
#if defined(__clang__)
  return __builtin_shufflevector(a, b, i0, i1, i2, i3);
#else
  return __builtin_shuffle(a, b, Int4{i0, i1, i2, i3});
#endif
}

[[gnu::always_inline]] inline Float4 Lanes(const Vector3& v) { return Float4{v.x, v.y, v.z, 0.0f}; }
[[gnu::always_inline]] inline Vector3 ToVector3(Float4 v) { return {v[0], v[1], v[2]}; }

// Whether every lane of a comparison holds.
[[gnu::always_inline]] inline bool All(Int4 holds) {
#if defined(__SSE__)
  return __builtin_ia32_movmskps(reinterpret_cast<Float4>(holds)) == 0xF;
#else
  return (holds[0] & holds[1] & holds[2] & holds[3]) != 0;
#endif
}

// The sum of Vector3::TransformCoord before its division by w, with w in the fourth lane.
[[gnu::always_inline]] inline Float4 TransformBeforeW(Float4 v, const Matrix4& m) {
  return Splat(v[0]) * float_lanes::Load4(&m, 0) + Splat(v[1]) * float_lanes::Load4(&m, 16) +
         Splat(v[2]) * float_lanes::Load4(&m, 32) + float_lanes::Load4(&m, 48);
}

// Vector3::TransformCoord's division by w (none when w is 0 or 1).
[[gnu::always_inline]] inline Float4 DivideByW(Float4 t) {
  const float w = t[3];
  if (w == 0.0f || w == 1.0f) return t;
  return t / Splat(w);
}

// Vector3::TransformCoord of four vectors, each by its matrix. The w of a rotation is exactly 1, so
// the four are looked at together and divided only when one is not.
[[gnu::always_inline]] inline void TransformCoords(Float4& a, const Matrix4& ma, Float4& b, const Matrix4& mb,
                                                   Float4& c, const Matrix4& mc, Float4& d, const Matrix4& md) {
  a = TransformBeforeW(a, ma);
  b = TransformBeforeW(b, mb);
  c = TransformBeforeW(c, mc);
  d = TransformBeforeW(d, md);
  const Float4 ws = Pick<0, 1, 4, 5>(Pick<3, 7, 3, 7>(a, b), Pick<3, 7, 3, 7>(c, d));
  if (All(ws == Splat(1.0f))) return;
  a = DivideByW(a);
  b = DivideByW(b);
  c = DivideByW(c);
  d = DivideByW(d);
}

// a × b, each lane in Vector3::Cross's order.
[[gnu::always_inline]] inline Float4 Cross(Float4 a, Float4 b) {
  const Float4 aYzx = Pick<1, 2, 0, 3>(a, a), aZxy = Pick<2, 0, 1, 3>(a, a);
  const Float4 bYzx = Pick<1, 2, 0, 3>(b, b), bZxy = Pick<2, 0, 1, 3>(b, b);
  return aYzx * bZxy - aZxy * bYzx;
}

// Vector3::TransformByMatrix3.
[[gnu::always_inline]] inline Float4 TransformByMatrix3(Float4 v, const Matrix3& m) {
  const auto [r1, r2, r3] = LaneRows(m);
  return Splat(v[0]) * r1 + Splat(v[1]) * r2 + Splat(v[2]) * r3;
}

}  // namespace joint_lanes
