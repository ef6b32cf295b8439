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
#include "physics/avx2_clones.h"
#include "physics/joint_point_pair.h"

#include <cstddef>
#include <type_traits>

#include "base/float_lanes.h"
#include "base/scalar_math.h"
#include "physics/joint_lanes.h"
#include "physics/world.h"

namespace {

using namespace joint_lanes;

// The four lanes (x y z _) of a, b, c, d as one register per component: lanes a b c d.
struct Components {
  Float4 x, y, z;
};
[[gnu::always_inline]] inline Components Transpose(Float4 a, Float4 b, Float4 c, Float4 d) {
  const Float4 abLow = Pick<0, 4, 1, 5>(a, b), cdLow = Pick<0, 4, 1, 5>(c, d);
  const Float4 abHigh = Pick<2, 6, 3, 7>(a, b), cdHigh = Pick<2, 6, 3, 7>(c, d);
  return {Pick<0, 1, 4, 5>(abLow, cdLow), Pick<2, 3, 6, 7>(abLow, cdLow), Pick<0, 1, 4, 5>(abHigh, cdHigh)};
}

// Lane `i` of a twice, then lane `i` of b twice: one body's value for both points, then the other's.
template <int i>
[[gnu::always_inline]] inline Float4 Pair(Float4 a, Float4 b) {
  return Pick<i, i, i + 4, i + 4>(a, b);
}

// Lanes 2 and 3 moved down to 0 and 1.
[[gnu::always_inline]] inline Float4 High(Float4 v) { return Pick<2, 3, 2, 3>(v, v); }

// A field of the chip that is a Vector3 as the lanes (x y z _): the fourth lane holds whatever follows.
#define VANTOR_CHIP_LANES(chip, field) float_lanes::Load4(&(chip), offsetof(Chip, field))

// The four impulse records of a body, momentum, angularMomentum, impulseSum and angularImpulseSum (one
// after the other in Chip), held in three registers while the pair is solved, and written back after.
static_assert(std::is_standard_layout_v<Chip>);
static_assert(offsetof(Chip, angularMomentum) == offsetof(Chip, momentum) + 12 &&
              offsetof(Chip, impulseSum) == offsetof(Chip, momentum) + 24 &&
              offsetof(Chip, angularImpulseSum) == offsetof(Chip, momentum) + 36);
struct Impulses {
  Float4 lanes[3];  // (m.x m.y m.z L.x) (L.y L.z I.x I.y) (I.z A.x A.y A.z)

  explicit Impulses(const Chip& c) {
    for (unsigned k = 0; k < 3; ++k) lanes[k] = float_lanes::Load4(&c, offsetof(Chip, momentum) + 16 * k);
  }
  void Store(Chip& c) const {
    for (unsigned k = 0; k < 3; ++k) float_lanes::Store4(&c, offsetof(Chip, momentum) + 16 * k, lanes[k]);
  }
  Float4 Momentum() const { return lanes[0]; }
  Float4 AngularMomentum() const { return Pick<3, 4, 5, 5>(lanes[0], lanes[1]); }
  // Chip::ApplyImpulseRel: j and the turn arm × j added to the momenta and to the frame's sums.
  void Apply(Float4 j, Float4 arm) {
    const Float4 t = Cross(arm, j);
    lanes[0] += Pick<0, 1, 2, 4>(j, t);
    lanes[1] += Pick<1, 2, 4, 5>(t, j);
    lanes[2] += Pick<2, 4, 5, 6>(j, t);
  }
};

// The velocity of the anchor at arm from the body's momenta as they stand now.
[[gnu::always_inline]] inline Float4 CurrentAnchorVelocity(const Chip& c, const Impulses& now, Float4 arm) {
  const Float4 spin = TransformByMatrix3(now.AngularMomentum(), c.inverseInertiaWorld);
  return now.Momentum() * Splat(c.inverseMass) + Cross(spin, arm);
}

}  // namespace

VANTOR_AVX2_CLONES float SolvePointPair(World& world, Chip* parent, const Vector3& anchorParent, Chip* child,
                     const Vector3& anchorChild, const Vector3& offset) {
  Chip& bodyA = *DynamicBody(parent);
  Chip& bodyB = *child;

  // The arms, lanes (x y z _): the parent's and the child's at the first point, then at the second.
  const Float4 shift = Lanes(offset);
  Float4 rA1 = Lanes(anchorParent) + shift, rA2 = Lanes(anchorParent) - shift;
  Float4 rB1 = Lanes(anchorChild) + shift, rB2 = Lanes(anchorChild) - shift;
  TransformCoords(rA1, parent->rotation, rA2, parent->rotation, rB1, child->rotation, rB2, child->rotation);
  const Float4 parentPosition = VANTOR_CHIP_LANES(*parent, position);
  const Float4 childPosition = VANTOR_CHIP_LANES(*child, position);

  // From here on one register per component, lanes (parent 1, parent 2, child 1, child 2).
  const Components r = Transpose(rA1, rA2, rB1, rB2);
  const Components point = {Pair<0>(parentPosition, childPosition) + r.x,
                            Pair<1>(parentPosition, childPosition) + r.y,
                            Pair<2>(parentPosition, childPosition) + r.z};
  Float4 armA1 = rA1, armA2 = rA2;
  Components arm = r;
  if (&bodyA != parent) {
    // A cowl's joint acts on its body: the arms reach from the body's centre to the anchors.
    const Float4 bodyPosition = VANTOR_CHIP_LANES(bodyA, position);
    armA1 = (parentPosition + rA1) - bodyPosition;
    armA2 = (parentPosition + rA2) - bodyPosition;
    arm = Transpose(armA1, armA2, rB1, rB2);
  }

  // The relative anchor velocity from the stored velocities (arm first in the cross product), halved.
  const Float4 vA = VANTOR_CHIP_LANES(bodyA, velocity), vB = VANTOR_CHIP_LANES(bodyB, velocity);
  const Float4 wA = VANTOR_CHIP_LANES(bodyA, angularVelocity), wB = VANTOR_CHIP_LANES(bodyB, angularVelocity);
  const Float4 wx = Pair<0>(wA, wB), wy = Pair<1>(wA, wB), wz = Pair<2>(wA, wB);
  const Float4 oldX = Pair<0>(vA, vB) + (arm.y * wz - arm.z * wy);
  const Float4 oldY = Pair<1>(vA, vB) + (arm.z * wx - arm.x * wz);
  const Float4 oldZ = Pair<2>(vA, vB) + (arm.x * wy - arm.y * wx);
  const Float4 half = Splat(0.5f);
  const Float4 halfOldX = (High(oldX) - oldX) * half;
  const Float4 halfOldY = (High(oldY) - oldY) * half;
  const Float4 halfOldZ = (High(oldZ) - oldZ) * half;

  // The impulse matrix of each arm (Chip::ImpulseMatrix), then each point's two summed, lanes 0 and 1.
  const Matrix3Rows iA = LaneRows(bodyA.inverseInertiaWorld), iB = LaneRows(bodyB.inverseInertiaWorld);
  const Float4 i11 = Pair<0>(iA.r1, iB.r1), i12 = Pair<1>(iA.r1, iB.r1), i13 = Pair<2>(iA.r1, iB.r1);
  const Float4 i22 = Pair<1>(iA.r2, iB.r2), i23 = Pair<2>(iA.r2, iB.r2), i33 = Pair<2>(iA.r3, iB.r3);
  const Float4 inverseMass = Float4{bodyA.inverseMass, bodyA.inverseMass, bodyB.inverseMass, bodyB.inverseMass};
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
  const Float4 lengths = gapX * gapX + gapY * gapY + gapZ * gapZ;
  const Float4 gain = {10.0f * Sqrt(Sqrt(lengths[0])), 10.0f * Sqrt(Sqrt(lengths[1])), 0.0f, 0.0f};
  const Float4 perStep = Splat(1.0f / world.dt);
  const Float4 closeX = gapX * gain * perStep, closeY = gapY * gain * perStep, closeZ = gapZ * gain * perStep;

  // Each point's terms as lanes (x y z _): the halved old velocity and the closing rate (added one
  // after the other to the current velocity), and the inverse's rows.
  const Components halfOld = Transpose(halfOldX, halfOldY, halfOldZ, halfOldZ);
  const Components close = Transpose(closeX, closeY, closeZ, closeZ);
  const Components row1 = Transpose(n11, n12, n13, n13);
  const Components row2 = Transpose(n12, n22, n23, n23);
  const Components row3 = Transpose(n13, n23, n33, n33);

  // The two solves in turn, the momenta held in registers between them.
  Impulses a(bodyA), b(bodyB);
  const auto solve = [&](Float4 armA, Float4 armB, Float4 halfOldAt, Float4 closeAt, Float4 r1, Float4 r2, Float4 r3) {
    const Float4 dNow = CurrentAnchorVelocity(bodyB, b, armB) - CurrentAnchorVelocity(bodyA, a, armA);
    const Float4 target = dNow + halfOldAt + closeAt;
    const Float4 impulse = Splat(target[0]) * r1 + Splat(target[1]) * r2 + Splat(target[2]) * r3;
    a.Apply(impulse, armA);
    b.Apply(-impulse, armB);
    return Sqrt(impulse[0] * impulse[0] + impulse[1] * impulse[1] + impulse[2] * impulse[2]);
  };
  float sum = solve(armA1, rB1, halfOld.x, close.x, row1.x, row2.x, row3.x);
  sum += solve(armA2, rB2, halfOld.y, close.y, row1.y, row2.y, row3.y);
  a.Store(bodyA);
  b.Store(bodyB);
  return sum;
}
