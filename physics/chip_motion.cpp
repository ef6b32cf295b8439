// Impulses on a chip and its integration: every influence reaches a chip as an impulse on its momenta;
// Integrate turns momenta into velocities and advances position and orientation.
#include "physics/check.h"
#include "physics/chip.h"
#include "physics/scalar_math.h"
#include "physics/world.h"

namespace {

constexpr float kSpeedCap = 140.0f;       // m/s, the player's model and object 0
constexpr float kLooseSpeedCap = 175.0f;  // m/s, every other tree
constexpr double kTurnCap = 1.5707963267948966;  // radians of turn in one step (pi / 2)

}  // namespace

void Chip::ApplyImpulse(const Vector3& impulse, const Vector3& point) {
  ApplyImpulseRel(impulse, point - position);
}

void Chip::ApplyImpulseRel(const Vector3& impulse, const Vector3& arm) {
  const Vector3 turn = arm.Cross(impulse);
  momentum += impulse;
  angularMomentum += turn;
  impulseSum += impulse;
  angularImpulseSum += turn;
}

void Chip::ApplyForce(const Vector3& force, const Vector3& point) {
  VANTOR_CHECK(world != nullptr);
  ApplyImpulse(force * world->dt, point);
}

void Chip::ApplyTorque(const Vector3& torque) {
  VANTOR_CHECK(world != nullptr);
  const Vector3 turn = torque * world->dt;
  angularMomentum += turn;
  angularImpulseSum += turn;
}

void Chip::ApplyLocalTorque(const Vector3& torque) { ApplyTorque(torque.TransformCoord(rotation)); }

Matrix3 Chip::ImpulseMatrix(const Vector3& r) const {
  // K = inverseMass · E − [r]× · I⁻¹ · [r]×, from the upper triangle of the world inverse inertia.
  const Matrix3& i = inverseInertiaWorld;
  const float i11 = i.m11, i12 = i.m12, i13 = i.m13, i22 = i.m22, i23 = i.m23, i33 = i.m33;
  const float k11 = inverseMass + i22 * r.z * r.z - 2.0f * i23 * r.y * r.z + i33 * r.y * r.y;
  const float k22 = inverseMass + i11 * r.z * r.z - 2.0f * i13 * r.x * r.z + i33 * r.x * r.x;
  const float k33 = inverseMass + i11 * r.y * r.y - 2.0f * i12 * r.x * r.y + i22 * r.x * r.x;
  const float k12 = i23 * r.x * r.z - i12 * r.z * r.z - i33 * r.x * r.y + i13 * r.y * r.z;
  const float k13 = i12 * r.y * r.z - i22 * r.x * r.z - i13 * r.y * r.y + i23 * r.x * r.y;
  const float k23 = i13 * r.x * r.y - i11 * r.y * r.z - i23 * r.x * r.x + i12 * r.x * r.z;
  return {k11, k12, k13, k12, k22, k23, k13, k23, k33};
}

void Chip::Integrate() {
  // A cowl is carried by its fixed joint, never integrated.
  if (IsCowl()) return;
  VANTOR_CHECK(world != nullptr);
  const float step = world->dt;

  previousVelocity = velocity;
  velocity = momentum * inverseMass;
  const float speed = velocity.Length();
  if (speed > kSpeedCap) {
    if (root->index == 0) {
      velocity = velocity * (1.0f / speed) * kSpeedCap;
      momentum = velocity * mass;
    } else if (speed > kLooseSpeedCap) {
      velocity = velocity * (1.0f / speed) * kSpeedCap * 0.125f * 10.0f;
      momentum = velocity * mass;
    }
  }

  angularVelocity = angularMomentum.TransformByMatrix3(inverseInertiaWorld);
  const float turn = angularVelocity.Length() * step;
  if (static_cast<double>(turn) > kTurnCap) {
    angularVelocity = angularVelocity * (1.0f / turn) * kPi * 0.5f;
    angularMomentum = angularVelocity.TransformByMatrix3(inertiaWorld);
  }

  position += (previousVelocity + velocity) * (step * 0.5f);

  const Quaternion spin(angularVelocity.x, angularVelocity.y, angularVelocity.z, 0.0f);
  const Quaternion k = spin.Multiply(orientation);
  const float h = step * 0.5f;
  orientation =
      Quaternion(orientation.x + k.x * h, orientation.y + k.y * h, orientation.z + k.z * h, orientation.w + k.w * h)
          .Normalize();

  rotation = orientation.ToMatrix();
  inverseRotation = rotation.Transpose();
  UpdateWorldInertia();
  worldMatrix = rotation.Translate(position);
}
