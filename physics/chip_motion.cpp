// Impulses on a chip and its integration: every influence reaches a chip as an impulse on its momenta;
// Integrate turns momenta into velocities and advances position and orientation.
#include "base/check.h"
#include "physics/avx2_clones.h"
#include "physics/chip.h"
#include "base/scalar_math.h"
#include "physics/world.h"

namespace {

constexpr float kSpeedCap = 140.0f;       // m/s, the player's model and object 0
constexpr float kLooseSpeedCap = 175.0f;  // m/s, every other tree
constexpr double kTurnCap = 1.5707963267948966;  // radians of turn in one step (pi / 2)

}  // namespace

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

void Chip::Integrate() {
  VANTOR_CHECK(world != nullptr);
  Integrate(world->dt);
}

VANTOR_AVX2_CLONES void Chip::Integrate(float step) {
  // A cowl is carried by its fixed joint, never integrated.
  if (IsCowl()) return;
  VANTOR_CHECK(world != nullptr);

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

  SetRotation(orientation.ToMatrix3());
  if (world->drawingTransformLater == 0) worldMatrix = rotation.Translate(position);
}
