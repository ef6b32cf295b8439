// The chip's construction, reset, mass properties, derived matrices and the recursions over its subtree.
#include "physics/avx2_clones.h"
#include "physics/chip.h"

#include "base/scalar_math.h"

namespace {

// 1/12 and 4/3 as the 32-bit floats the mass formulas have always used.
constexpr float kTwelfth = 0.083333336f;
constexpr float kFourThirds = 1.3333334f;

// Calls f on every attached child, slots 0 to childCount - 1, skipping empty slots.
template <typename ChipT, typename F>
void ForEachChild(ChipT& chip, F&& f) {
  for (int k = 0; k < chip.childCount; ++k)
    if (chip.joints[k].child != nullptr) f(*chip.joints[k].child);
}

}  // namespace

Chip::Chip(CollisionShape shape_, bool fixed_, float sizeX, float sizeY, float sizeZ)
    : shape(shape_), size(sizeX, sizeY, sizeZ), fixed(fixed_ ? 1 : 0) {
  for (int k = 0; k < kMaxJoints; ++k) joints[k].slotIndex = k;
  root = this;
  Reset();
  UpdateTreeMass();
}

void Chip::Reset() {
  pointsAll.count = 0;
  position = velocity = angularVelocity = momentum = angularMomentum = Vector3();
  impulseSum = angularImpulseSum = Vector3();
  rotation = Matrix4::Identity();
  worldMatrix = rotation.Translate(position);
  SetupMass();
  armEnergy = 0.0f;
  stressAverage = 0.0f;
  strength = 10000.0f;
  inverseRotation = rotation.Transpose();
  externalImpulse = Vector3();
  UpdateWorldInertia();
}

void Chip::SetupMass() {
  const float rho = density;
  const float sx = size.x, sy = size.y, sz = size.z;
  const float hx = sx * 0.5f, hy = sy * 0.5f, hz = sz * 0.5f;
  volume = 0.0f;
  inertiaBody = Matrix3::Identity();
  // The set is rebuilt, never appended to: the tree posing calls this again on every reset.
  pointsAll.count = 0;

  // Mass per unit density gives the volume of a massless (density 0) chip.
  float unitMass = 0.0f;
  switch (shape) {
    case CollisionShape::kBox: {
      mass = rho * sx * sy * sz;
      unitMass = sx * sy * sz;
      inertiaBody = Matrix3::Diagonal(mass * (sy * sy + sz * sz) * kTwelfth,
                                      mass * (sx * sx + sz * sz) * kTwelfth,
                                      mass * (sx * sx + sy * sy) * kTwelfth);
      const Vector3 points[] = {{hx, 0, 0},   {0, 0, -hz},  {-hx, 0, 0},   {0, 0, hz}, {hx, 0, hz},
                                {hx, 0, -hz}, {-hx, 0, -hz}, {-hx, 0, hz}, {0, 0, 0}};
      for (const Vector3& p : points) pointsAll.Add(p);
      const float half = size.MaxComponent() * 0.5f;
      radius = Sqrt(3.0f * (half * half));
      break;
    }
    case CollisionShape::kCylinder: {
      mass = rho * hx * hx * sy * kPi;
      unitMass = hx * hx * sy * kPi;
      const float side = mass * (hx * hx / 4.0f + sy * sy / 12.0f);
      inertiaBody = Matrix3::Diagonal(side, mass * hx * hx / 2.0f, side);
      radius = (sx > sz ? sx : sz) * 0.5f;
      for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * kPi / 6.0f;
        pointsAll.Add({radius * Cos(a), 0, radius * Sin(a)});
      }
      pointsAll.Add({0, 0, 0});
      break;
    }
    case CollisionShape::kSphere: {
      mass = rho * kFourThirds * kPi * hx * hy * hz;
      unitMass = kFourThirds * kPi * hx * hy * hz;
      inertiaBody = Matrix3::Diagonal(0.4f * mass * hy * hz, 0.4f * mass * hx * hz, 0.4f * mass * hx * hy);
      for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * kPi / 6.0f;
        pointsAll.Add({hx * Cos(a), 0, hz * Sin(a)});
      }
      pointsAll.Add({0, 0, 0});
      radius = size.MaxComponent() * 0.5f;
      break;
    }
    case CollisionShape::kLand:
      // The land chip is fixed and immovable: no mass, and nothing reads its radius.
      mass = 0.0f;
      break;
  }
  if (shape != CollisionShape::kLand) volume = rho != 0.0f ? mass / rho : unitMass;
  // A massless chip (a cowl, or a chip of zero size) keeps inverse mass and inverse inertia at zero,
  // so that nothing that reads them ever meets an infinity or NaN.
  inverseMass = mass != 0.0f ? 1.0f / mass : 0.0f;
  inverseInertiaBody = inertiaBody.Inverse();
}

void Chip::UpdateMatrices() {
  contactCount = 0;
  worldMatrix = rotation.Translate(position);
  if (IsCowl()) return;
  inverseRotation = rotation.Transpose();
  orientation = rotation.ToQuaternion();
  previousVelocity = Vector3();
  UpdateWorldInertia();
}

namespace {

// inverseInertiaWorld and inertiaWorld from the rows of the rotation's 3 × 3, c1 to c3 (lanes m_i1 m_i2
// m_i3 _): the upper 3 × 3 of inverseRotation × inverseInertiaBody × rotation as two Matrix3 products,
// lane by lane (Matrix3::Multiply), row k of inverseRotation being column k of the rotation.
[[gnu::always_inline]] inline void SetWorldInertia(Chip& chip, float_lanes::Float4 c1, float_lanes::Float4 c2, float_lanes::Float4 c3) {
  using float_lanes::Float4;
  using float_lanes::Splat;
  const Matrix3Rows b = LaneRows(chip.inverseInertiaBody);
  const auto row = [&](int k) {
    const Float4 p = Splat(c1[k]) * b.r1 + Splat(c2[k]) * b.r2 + Splat(c3[k]) * b.r3;
    return Splat(p[0]) * c1 + Splat(p[1]) * c2 + Splat(p[2]) * c3;
  };
  const Float4 q1 = row(0), q2 = row(1), q3 = row(2);
  chip.inverseInertiaWorld = {q1[0], q1[1], q1[2], q2[0], q2[1], q2[2], q3[0], q3[1], q3[2]};
  chip.inertiaWorld = chip.inverseInertiaWorld.Inverse();
}

}  // namespace

void Chip::UpdateWorldInertia() {
  // The 3 × 3 rows straight from the 4 × 4 rotation (their fourth lanes are not used); inverseRotation
  // is its transpose wherever this is called.
  SetWorldInertia(*this, float_lanes::Load4(&rotation, 0), float_lanes::Load4(&rotation, 16),
                  float_lanes::Load4(&rotation, 32));
}

VANTOR_AVX2_CLONES void Chip::SetRotation(const Matrix3& m) {
  using float_lanes::Float4;
  const Float4 c1 = {m.m11, m.m12, m.m13, 0.0f}, c2 = {m.m21, m.m22, m.m23, 0.0f}, c3 = {m.m31, m.m32, m.m33, 0.0f};
  const Float4 c4 = {0.0f, 0.0f, 0.0f, 1.0f};
  float_lanes::Store4(&rotation, 0, c1);
  float_lanes::Store4(&rotation, 16, c2);
  float_lanes::Store4(&rotation, 32, c3);
  float_lanes::Store4(&rotation, 48, c4);
  float_lanes::Store4(&inverseRotation, 0, Float4{m.m11, m.m21, m.m31, 0.0f});
  float_lanes::Store4(&inverseRotation, 16, Float4{m.m12, m.m22, m.m32, 0.0f});
  float_lanes::Store4(&inverseRotation, 32, Float4{m.m13, m.m23, m.m33, 0.0f});
  float_lanes::Store4(&inverseRotation, 48, c4);
  SetWorldInertia(*this, c1, c2, c3);
}

void Chip::UpdateTreeMass() {
  root->treeMass = mass;
  TreeSums sums;
  sums.positions = position;
  sums.chips = 1;
  sums.moments = position * mass;
  const float own = (position - root->position).Length() + radius;
  if (own > sums.radius) sums.radius = own;
  ForEachChild(*this, [&sums](Chip& c) { c.SumSubtree(sums); });

  treeCentre = sums.positions.Divide(static_cast<float>(sums.chips));
  treeChipCount = sums.chips;
  treeCowlCount = sums.cowls;
  const float totalMass = root->treeMass == 0.0f ? 1.0f : root->treeMass;
  centreOfMass = sums.moments.Divide(totalMass);
  treeRadius = sums.radius;
}

void Chip::SumSubtree(TreeSums& sums) {
  root->treeMass += mass;
  sums.positions += position;
  sums.chips += 1;
  if (IsCowl()) sums.cowls += 1;
  sums.moments += position * mass;
  const float own = (position - root->position).Length() + radius;
  if (own > sums.radius) sums.radius = own;
  ForEachChild(*this, [&sums](Chip& c) { c.SumSubtree(sums); });
}

void Chip::SavePositions() {
  previousPosition = position;
  ForEachChild(*this, [](Chip& c) { c.SavePositions(); });
}

void Chip::StopTree() {
  momentum = angularMomentum = velocity = angularVelocity = Vector3();
  ForEachChild(*this, [](Chip& c) { c.StopTree(); });
}

void Chip::SetRoot(Chip* newRoot) {
  root = newRoot;
  ForEachChild(*this, [newRoot](Chip& c) { c.SetRoot(newRoot); });
}

void Chip::TranslateTree(const Vector3& v) {
  position += v;
  worldMatrix = rotation.Translate(position);
  ForEachChild(*this, [&v](Chip& c) { c.TranslateTree(v); });
}

void Chip::TransformTree(const Matrix3& m, const Vector3& pivot) {
  rotation = rotation.Multiply(Matrix4::FromMatrix3(m));
  position = pivot + (position - pivot).TransformByMatrix3(m);
  UpdateMatrices();
  ForEachChild(*this, [&](Chip& c) { c.TransformTree(m, pivot); });
}

void Chip::TransformTreeBy(const Matrix3& m, const Vector3& pivot) {
  const Matrix3 d = Matrix3::FromMatrix4(rotation).Transpose().Multiply(m);
  rotation = rotation.Multiply(Matrix4::FromMatrix3(d));
  position = pivot + (position - pivot).TransformByMatrix3(d);
  UpdateMatrices();
  ForEachChild(*this, [&](Chip& c) { c.TransformTree(d, pivot); });
}
