// Wheel motors, arm shots, jet thrust and jet smoke, and the fading power of parts that came off.
#include "app/frame/chip_actuators.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/scene/land_ray.h"
#include "model/model_chips.h"
#include "physics/bullet_list.h"
#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "base/float_to_int.h"
#include "physics/particle_list.h"
#include "base/random.h"
#include "physics/regulation.h"
#include "physics/world.h"

namespace {

// Every force of the frame is scaled by the sub-step count over 6: the unit the model files' POWER
// values were tuned in.
constexpr float kPowerScale = static_cast<float>(g_Substeps) * 0.16666667f;

// An arm's energy right after a shot; the world step charges it back up.
constexpr float kArmEnergyAfterShot = -5000.0f;

Vector3 Turned(const Chip& chip, const Vector3& v) { return v.TransformCoord(chip.rotation); }

// A part released by a script or broken off keeps working with the power it had when it came off; a
// released part's power then fades by 5 % a frame, a broken part's stops. Model 0's own tree is exempt.
void ApplyKeptPower(Chip& chip, const Chip* core) {
  const Chip& root = *chip.root;
  if (&root == core) return;
  if (root.state == ChipState::kReleased) {
    chip.power = chip.releasedPower;
    chip.releasedPower *= 0.95f;
  } else if (root.state == ChipState::kBroken) {
    chip.power = chip.releasedPower;
    chip.releasedPower = 0.0f;
  } else {
    return;
  }
  if (std::fabs(chip.releasedPower) < 1.0f) chip.releasedPower = 0.0f;
}

// A motor torque about the wheel's own axle (local y) that weakens with spin: half at 100 rad/s. A
// WHEEL pushes its hub the other way; an RLW does not.
float ActuateWheel(Chip& chip) {
  const float spin = 1.0f / (chip.angularVelocity.Length() * 0.01f + 1.0f);
  const float torque = chip.power * kPowerScale * spin;
  chip.ApplyLocalTorque(Vector3(0.0f, torque, 0.0f));
  if (chip.bodyKind == BodyKind::kWheel && chip.parent != nullptr)
    chip.parent->ApplyTorque(Turned(chip, Vector3(0.0f, -1.0f, 0.0f)) * torque);
  return std::fabs(torque);
}

// The arm's firing direction in its own axes, by the side of the parent it sits on.
Vector3 ArmDirection(std::int32_t direction) {
  switch (direction) {
    case 1: return {1.0f, 0.0f, 0.0f};   // W
    case 2: return {0.0f, 0.0f, -1.0f};  // N
    case 3: return {-1.0f, 0.0f, 0.0f};  // E
    default: return {0.0f, 0.0f, 1.0f};  // S
  }
}

// A shot needs a full charge and a POWER of at least that charge. It pushes the arm back, empties its
// charge and sends a bullet that bursts where its line meets the land.
float ActuateArm(Chip& chip, const ActuatorContext& context) {
  const float charge = chip.armEnergyMax;
  if (!(charge > 0.0f && chip.armEnergy >= charge && chip.power >= charge)) return 0.0f;
  const Vector3 direction = Turned(chip, ArmDirection(chip.direction));
  chip.ApplyForce(-direction * charge * kPowerScale, chip.position);
  chip.armEnergy = kArmEnergyAfterShot;

  const double size = std::min(std::sqrt(std::fabs(static_cast<double>(charge) * 8e-6)), 2.5);
  const float frameTime = chip.world->dt * static_cast<float>(g_Substeps);
  // 10 m per frame at 30 frames per second, plus the arm's own motion in the frame.
  const Vector3 perFrame = (direction * 10.0f * 30.0f).Divide(static_cast<float>(g_FramesPerSecond)) +
                           chip.velocity * frameTime;
  const Vector3 aim = perFrame.NormalizeSafe();
  const float range = context.land.Distance(chip.position, aim);
  const Vector3 burst = chip.position + aim * range;
  context.bullets.Add(&chip, chip.position, perFrame, charge, static_cast<float>(0.3 * size), range, burst);
  return std::fabs(kPowerScale * charge);
}

struct SmokeKind {
  float life;
  float growth;
  float decay;
};

// The life of the frame's smoke of one jet, drawn once before its particles.
SmokeKind DrawSmokeKind(int effect) {
  switch (effect) {
    case 1: return {std::clamp(static_cast<float>(Rand() % 100) * 0.0002f + 0.5f, 0.0f, 2.0f), 0.08f, 0.02f};
    case 2: return {std::clamp(static_cast<float>(Rand() % 1000) * 0.0002f + 0.7f, 0.0f, 1.0f), 0.08f, 0.003f};
    case 3: return {std::clamp(static_cast<float>(Rand() % 100) * 0.0002f + 1.0f, 0.0f, 2.0f), 0.08f, 0.005f};
    default: return {1.0f, 0.01f, 0.0f};
  }
}

float DrawJitter() { return static_cast<float>(Rand() % 100 - 50) * 0.0005f; }

// EFFECT 1 to 4: one particle per 8000 of |POWER| (from 100 on), spread along the path the jet travels
// in the frame and blown out against the thrust. The count stops at the pool's size: more would only
// overwrite the ring's own particles of this frame, and a huge POWER would stall the frame.
void EmitJetSmoke(const Chip& chip, ParticleList& smoke) {
  const float effectValue = chip.effect;
  if (!(effectValue == 1.0f || effectValue == 2.0f || effectValue == 3.0f || effectValue == 4.0f)) return;
  const int effect = FloatToInt<int>(effectValue);
  int count = FloatToInt<int>((std::fabs(chip.power) + 7900.0f) * 0.000125f);
  if (count <= 0) return;
  count = std::min(count, smoke.capacity);

  const Vector3 exhaust = Turned(chip, Vector3(0.0f, -1.0f, 0.0f)) * chip.power * 2e-5f;
  const Vector3 path = chip.velocity * 0.033333335f - exhaust;
  const SmokeKind kind = DrawSmokeKind(effect);
  for (int k = 0; k < count; ++k) {
    Vector3 position = chip.position + (path * static_cast<float>(k)).Divide(static_cast<float>(count));
    Vector3 velocity = exhaust;
    if (effect == 2) {
      // Three draws, z first.
      const float jitterZ = DrawJitter();
      const float jitterY = DrawJitter();
      const float jitterX = DrawJitter();
      velocity += Vector3(jitterX, jitterY, jitterZ);
      position += exhaust * 2.0f;
    }
    smoke.Emit(position, velocity, Vector3(), kind.growth, kind.life, kind.decay, 1.0f, 1.0f, 1.0f);
  }
}

// OPTION 1 lifts straight up, OPTION 2 is a balloon whose lift is an air force, any other OPTION
// pushes along the jet's own y axis and smokes even while the J setting is off.
float ActuateJet(Chip& chip, const ActuatorContext& context) {
  const bool jetOn = context.regulation.jet != 0;
  const float output = std::fabs(kPowerScale * chip.power);
  if (chip.option == 1.0f) {
    if (!jetOn) return 0.0f;
    chip.ApplyForce(Vector3(0.0f, chip.power * kPowerScale, 0.0f), chip.position);
    return output;
  }
  if (chip.option == 2.0f) return jetOn ? output : 0.0f;
  float total = 0.0f;
  if (jetOn) {
    chip.ApplyForce(Turned(chip, Vector3(0.0f, 1.0f, 0.0f)) * chip.power * kPowerScale, chip.position);
    total = output;
  }
  EmitJetSmoke(chip, context.smoke);
  return total;
}

}  // namespace

float ActuateChips(std::span<Chip* const> chips, const ActuatorContext& context) {
  float total = 0.0f;
  const Chip* core = chips.empty() ? nullptr : chips[0];
  for (Chip* chip : chips) {
    // A chip without a root belongs to no tree and does nothing (not even the kept power). One that no
    // world holds has no step to take a force or a frame time from.
    if (chip == nullptr || chip->root == nullptr || chip->world == nullptr) continue;
    ApplyKeptPower(*chip, core);
    if (chip->bodyKind == BodyKind::kWheel || chip->bodyKind == BodyKind::kRlw) {
      if (context.regulation.wheelTorque != 0 && chip->power != 0.0f) total += ActuateWheel(*chip);
      continue;
    }
    if (chip->type == ChipType::kArm) {
      total += ActuateArm(*chip, context);
    } else if (chip->type == ChipType::kJet) {
      total += ActuateJet(*chip, context);
    }
  }
  return total;
}

void ActuateChips(World& world, const ModelTables& tables, FrameState& frame, const LandRay& land) {
  const std::size_t count = static_cast<std::size_t>(std::clamp(tables.chipCount, 0, kChipTableSize));
  frame.jetTotal = ActuateChips(std::span<Chip* const>(tables.chips.data(), count),
                                ActuatorContext{world.regulation, world.pools.smoke, world.pools.bullets, land});
}
