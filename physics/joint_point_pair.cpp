// The point pair of axles and hinges, the two solves of World::SolvePointJoint done as one.
//
// Of a solve's terms only the velocities from the momenta depend on an earlier impulse; the arms, the
// velocities before the solve, the impulse matrices K = inverseMass · E − [r]× · I⁻¹ · [r]×, their
// inverses and the gap terms do not. Those are made for the pair's two points together: the four arms
// (the parent's and the child's at each point) as lanes of one register per component, each lane doing
// the float operations of Chip::ImpulseMatrix, Matrix3::Add and Matrix3::Inverse in their order, so
// that every value is the one the single solve makes. K and its inverse are symmetric bit for bit (the
// sum of two symmetric matrices; the inverse's mirrored entries are the same products of the same
// values), so only the upper triangles are made.
#include "physics/joint_point_pair.h"

#include "base/float_lanes.h"
#include "base/scalar_math.h"
#include "physics/world.h"

namespace {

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

// Vector3::TransformCoord on the lanes (x y z _).
[[gnu::always_inline]] inline Float4 TransformCoord(Float4 v, const Matrix4& m) {
  const Float4 t = Splat(v[0]) * float_lanes::Load4(&m, 0) + Splat(v[1]) * float_lanes::Load4(&m, 16) +
                   Splat(v[2]) * float_lanes::Load4(&m, 32) + float_lanes::Load4(&m, 48);
  const float w = t[3];
  if (w == 0.0f || w == 1.0f) return t;
  return t / Splat(w);
}

// a × b on the lanes (x y z _), each lane in Vector3::Cross's order.
[[gnu::always_inline]] inline Float4 Cross(Float4 a, Float4 b) {
  const Float4 aYzx = Pick<1, 2, 0, 3>(a, a), aZxy = Pick<2, 0, 1, 3>(a, a);
  const Float4 bYzx = Pick<1, 2, 0, 3>(b, b), bZxy = Pick<2, 0, 1, 3>(b, b);
  return aYzx * bZxy - aZxy * bYzx;
}

// Vector3::TransformByMatrix3 on the lanes (x y z _).
[[gnu::always_inline]] inline Float4 TransformByMatrix3(Float4 v, const Matrix3& m) {
  const auto [r1, r2, r3] = LaneRows(m);
  return Splat(v[0]) * r1 + Splat(v[1]) * r2 + Splat(v[2]) * r3;
}

// The four lanes (x y z _) of a, b, c, d as one register per component: lanes a b c d.
struct Components {
  Float4 x, y, z;
};
[[gnu::always_inline]] inline Components Transpose(Float4 a, Float4 b, Float4 c, Float4 d) {
  const Float4 abLow = Pick<0, 4, 1, 5>(a, b), cdLow = Pick<0, 4, 1, 5>(c, d);
  const Float4 abHigh = Pick<2, 6, 3, 7>(a, b), cdHigh = Pick<2, 6, 3, 7>(c, d);
  return {Pick<0, 1, 4, 5>(abLow, cdLow), Pick<2, 3, 6, 7>(abLow, cdLow), Pick<0, 1, 4, 5>(abHigh, cdHigh)};
}

// (a a b b): one body's value in lanes 0 and 1, the other's in 2 and 3.
[[gnu::always_inline]] inline Float4 Pair(float a, float b) { return Float4{a, a, b, b}; }

// Lanes 2 and 3 moved down to 0 and 1.
[[gnu::always_inline]] inline Float4 High(Float4 v) { return Pick<2, 3, 2, 3>(v, v); }

// The velocity of the anchor at arm from the body's momenta as they stand now.
[[gnu::always_inline]] inline Float4 CurrentAnchorVelocity(const Chip& c, Float4 arm) {
  const Float4 spin = TransformByMatrix3(Lanes(c.angularMomentum), c.inverseInertiaWorld);
  return Lanes(c.momentum) * Splat(c.inverseMass) + Cross(spin, arm);
}

[[gnu::always_inline]] inline void ApplyImpulse(Chip& c, Float4 impulse, Float4 arm) {
  const Float4 turn = Cross(arm, impulse);
  const Vector3 j{impulse[0], impulse[1], impulse[2]};
  const Vector3 t{turn[0], turn[1], turn[2]};
  c.momentum += j;
  c.angularMomentum += t;
  c.impulseSum += j;
  c.angularImpulseSum += t;
}

}  // namespace

float SolvePointPair(World& world, Chip* parent, const Vector3& anchorParent, Chip* child,
                     const Vector3& anchorChild, const Vector3& offset) {
  Chip& bodyA = *DynamicBody(parent);
  Chip& bodyB = *child;

  // The arms, lanes (x y z _): the parent's and the child's at the first point, then at the second.
  const Float4 shift = Lanes(offset);
  const Float4 rA1 = TransformCoord(Lanes(anchorParent) + shift, parent->rotation);
  const Float4 rA2 = TransformCoord(Lanes(anchorParent) - shift, parent->rotation);
  const Float4 rB1 = TransformCoord(Lanes(anchorChild) + shift, child->rotation);
  const Float4 rB2 = TransformCoord(Lanes(anchorChild) - shift, child->rotation);
  const Float4 parentPosition = Lanes(parent->position);
  Float4 armA1 = rA1, armA2 = rA2;
  if (&bodyA != parent) {
    const Float4 bodyPosition = Lanes(bodyA.position);
    armA1 = (parentPosition + rA1) - bodyPosition;
    armA2 = (parentPosition + rA2) - bodyPosition;
  }

  // From here on one register per component, lanes (parent 1, parent 2, child 1, child 2).
  const Components r = Transpose(rA1, rA2, rB1, rB2);
  const Components arm = Transpose(armA1, armA2, rB1, rB2);
  const Components point = {Pair(parent->position.x, child->position.x) + r.x,
                            Pair(parent->position.y, child->position.y) + r.y,
                            Pair(parent->position.z, child->position.z) + r.z};

  // The relative anchor velocity from the stored velocities (arm first in the cross product), halved.
  const Vector3 &vA = bodyA.velocity, &vB = bodyB.velocity;
  const Vector3 &wA = bodyA.angularVelocity, &wB = bodyB.angularVelocity;
  const Float4 wx = Pair(wA.x, wB.x), wy = Pair(wA.y, wB.y), wz = Pair(wA.z, wB.z);
  const Float4 oldX = Pair(vA.x, vB.x) + (arm.y * wz - arm.z * wy);
  const Float4 oldY = Pair(vA.y, vB.y) + (arm.z * wx - arm.x * wz);
  const Float4 oldZ = Pair(vA.z, vB.z) + (arm.x * wy - arm.y * wx);
  const Float4 half = Splat(0.5f);
  const Float4 halfOldX = (High(oldX) - oldX) * half;
  const Float4 halfOldY = (High(oldY) - oldY) * half;
  const Float4 halfOldZ = (High(oldZ) - oldZ) * half;

  // The impulse matrix of each arm (Chip::ImpulseMatrix), then each point's two summed, lanes 0 and 1.
  const Matrix3 &iA = bodyA.inverseInertiaWorld, &iB = bodyB.inverseInertiaWorld;
  const Float4 i11 = Pair(iA.m11, iB.m11), i12 = Pair(iA.m12, iB.m12), i13 = Pair(iA.m13, iB.m13);
  const Float4 i22 = Pair(iA.m22, iB.m22), i23 = Pair(iA.m23, iB.m23), i33 = Pair(iA.m33, iB.m33);
  const Float4 inverseMass = Pair(bodyA.inverseMass, bodyB.inverseMass);
  const Float4 two = Splat(2.0f);
  const Float4 &x = arm.x, &y = arm.y, &z = arm.z;
  const Float4 k11 = inverseMass + i22 * z * z - two * i23 * y * z + i33 * y * y;
  const Float4 k22 = inverseMass + i11 * z * z - two * i13 * x * z + i33 * x * x;
  const Float4 k33 = inverseMass + i11 * y * y - two * i12 * x * y + i22 * x * x;
  const Float4 k12 = i23 * x * z - i12 * z * z - i33 * x * y + i13 * y * z;
  const Float4 k13 = i12 * y * z - i22 * x * z - i13 * y * y + i23 * x * y;
  const Float4 k23 = i13 * x * y - i11 * y * z - i23 * x * x + i12 * x * z;
  const Float4 m11 = k11 + High(k11), m12 = k12 + High(k12), m13 = k13 + High(k13);
  const Float4 m22 = k22 + High(k22), m23 = k23 + High(k23), m33 = k33 + High(k33);
  // The matrix is symmetric: m21 = m12, m31 = m13, m32 = m23 (Matrix3::Inverse, written out).
  const Float4 &m21 = m12, &m31 = m13, &m32 = m23;
  const Float4 det = m11 * (m22 * m33 - m32 * m23) - m21 * (m12 * m33 - m32 * m13) + m31 * (m12 * m23 - m22 * m13);
  const Float4 k = Splat(1.0f) / det;
  // A singular matrix gives the zero inverse.
  const Int4 keep = det != Splat(0.0f);
  const auto entry = [&](Float4 v) { return (Float4)((Int4)(v * k) & keep); };
  const Float4 n11 = entry(m22 * m33 - m32 * m23), n12 = entry(m13 * m32 - m33 * m12);
  const Float4 n13 = entry(m12 * m23 - m13 * m22), n22 = entry(m33 * m11 - m31 * m13);
  const Float4 n23 = entry(m13 * m21 - m11 * m23), n33 = entry(m11 * m22 - m12 * m21);

  // The gap between the anchors closes at a rate that grows with the square root of its size.
  const Float4 gapX = High(point.x) - point.x, gapY = High(point.y) - point.y, gapZ = High(point.z) - point.z;
  Float4 length = gapX * gapX + gapY * gapY + gapZ * gapZ;
  for (int i = 0; i < 2; ++i) length[i] = Sqrt(length[i]);
  Float4 gain = Splat(0.0f);
  for (int i = 0; i < 2; ++i) gain[i] = 10.0f * Sqrt(length[i]);
  const Float4 perStep = Splat(1.0f / world.dt);
  const Float4 closeX = gapX * gain * perStep, closeY = gapY * gain * perStep, closeZ = gapZ * gain * perStep;

  // Each point's constant terms as lanes (x y z _): the halved old velocity plus the closing rate, kept
  // apart since the current velocity is added to the first; the inverse's rows.
  const Components halfOld1 = Transpose(halfOldX, halfOldY, halfOldZ, Splat(0.0f));
  const Components close1 = Transpose(closeX, closeY, closeZ, Splat(0.0f));
  const Components row1 = Transpose(n11, n12, n13, Splat(0.0f));
  const Components row2 = Transpose(n12, n22, n23, Splat(0.0f));
  const Components row3 = Transpose(n13, n23, n33, Splat(0.0f));
  // Transpose of (x y z 0) registers gives, per point i, the lanes (x_i y_i z_i 0) in component i.
  const Float4 halfOld[2] = {halfOld1.x, halfOld1.y};
  const Float4 close[2] = {close1.x, close1.y};
  const Float4 rows[2][3] = {{row1.x, row2.x, row3.x}, {row1.y, row2.y, row3.y}};
  const Float4 armsA[2] = {armA1, armA2};
  const Float4 armsB[2] = {rB1, rB2};

  float sum = 0.0f;
  for (int i = 0; i < 2; ++i) {
    const Float4 dNow = CurrentAnchorVelocity(bodyB, armsB[i]) - CurrentAnchorVelocity(bodyA, armsA[i]);
    const Float4 target = dNow + halfOld[i] + close[i];
    const Float4 impulse = Splat(target[0]) * rows[i][0] + Splat(target[1]) * rows[i][1] + Splat(target[2]) * rows[i][2];
    ApplyImpulse(bodyA, impulse, armsA[i]);
    ApplyImpulse(bodyB, -impulse, armsB[i]);
    const float size = Sqrt(impulse[0] * impulse[0] + impulse[1] * impulse[1] + impulse[2] * impulse[2]);
    sum = i == 0 ? size : sum + size;
  }
  return sum;
}
