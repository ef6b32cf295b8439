// The world's tables: adding and freeing chips and objects, detaching, and posing trees.
#include "physics/world.h"

#include <sched.h>

#include <new>
#include <thread>

#include "base/matrix3.h"
#include "base/scalar_math.h"
#include "physics/step_sharing.h"

World g_World(1.0f / 30.0f, 10);

namespace {

// Turns a new chip's body by the creation angles: the body inertia, and the full and active point sets
// (the attached set stays as it is). An object refreshes its matrices between inertia and points.
void ApplyCreationAngles(Chip& chip, float angleX, float angleY, float angleZ, bool updateMatrices) {
  const Matrix3 r = Matrix3::FromEulerDegrees(angleX, angleY, angleZ);
  chip.shapeRotation = Matrix4::FromMatrix3(r);
  chip.inverseInertiaBody = r.Transpose().Multiply(chip.inverseInertiaBody).Multiply(r);
  chip.inertiaBody = chip.inverseInertiaBody.Inverse();
  if (updateMatrices) chip.UpdateMatrices();
  for (int i = 0; i < chip.pointsAll.count; ++i)
    chip.pointsAll.points[i] = chip.pointsAll.points[i].TransformCoord(chip.shapeRotation);
  for (int i = 0; i < chip.pointsActive.count; ++i)
    chip.pointsActive.points[i] = chip.pointsActive.points[i].TransformCoord(chip.shapeRotation);
}

}  // namespace

WorldState::WorldState(float frameTime_, int substeps_)
    : frameTime(frameTime_), substeps(substeps_), dt(frameTime_ / static_cast<float>(substeps_)) {
  for (int k = 0; k < kMaxChips; ++k) order[k] = k;
}

World::World(float frameTime_, int substeps_)
    : WorldState(frameTime_, substeps_),
      startFrameTime_(frameTime_),
      startSubsteps_(substeps_),
      sharing_(std::make_unique<StepSharing>(*this)) {}

World::~World() { Release(); }

void World::Reset() {
  Release();
  // Every chip and the land are freed, so the state's tables hold nothing that the fresh one forgets.
  static_cast<WorldState&>(*this) = WorldState(startFrameTime_, startSubsteps_);
}

std::int64_t World::FramesShared() const { return sharing_->FramesShared(); }

std::int32_t WorldState::DefaultStepThreads() {
  // The cores this process may run on (a CPU set or container may allow fewer than the machine has).
  auto cores = static_cast<std::int32_t>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  return cores < 1 ? 1 : cores > kMaxStepThreads ? kMaxStepThreads : cores;
}

void World::SetFrameTime(float t) {
  frameTime = t;
  dt = t / static_cast<float>(substeps);
}

Chip* World::AddChip(CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ, float angleX,
                     float angleY, float angleZ) {
  if (chipCount >= kMaxChips) return nullptr;
  Chip* chip = new (std::nothrow) Chip(shape, fixed, sizeX, sizeY, sizeZ);
  if (chip == nullptr) return nullptr;
  chips[chipCount] = chip;
  chip->index = chipCount;
  chipCount += 1;
  chip->world = this;
  ApplyCreationAngles(*chip, angleX, angleY, angleZ, false);
  return chip;
}

Chip* World::AddObject(CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ,
                       float densityFactor, float angleX, float angleY, float angleZ) {
  if (objectCount >= kMaxObjects) return nullptr;
  Chip* object = new (std::nothrow) Chip(shape, fixed, sizeX, sizeY, sizeZ);
  if (object == nullptr) return nullptr;
  objects[objectCount] = object;
  object->index = objectCount;
  objectCount += 1;
  object->density = densityFactor * object->density;
  object->type = ChipType::kBall;
  object->world = this;
  object->Reset();
  object->restitution = 0.4f;
  object->friction = 0.7f;
  object->friction2 = 0.6f;
  object->drag = 0.5f;
  object->position = {0.0f, 5.0f, 0.0f};
  ApplyCreationAngles(*object, angleX, angleY, angleZ, true);
  return object;
}

void World::FreeChips() {
  // Bullets in flight keep their owner only to pass it by; once the chips are gone no bullet may keep
  // a pointer that a chip made later at the same address would inherit.
  pools.bullets.ForgetOwners();
  // The saved table may hold a snapshot of any size; every slot of both tables is freed.
  for (int k = 0; k < kMaxChips; ++k) {
    delete chips[k];
    delete savedChips[k];
    chips[k] = savedChips[k] = nullptr;
    order[k] = k;
  }
  chipCount = 0;
}

void World::FreeObjects() {
  for (int k = 0; k < kMaxObjects; ++k) {
    delete objects[k];
    delete savedObjects[k];
    objects[k] = savedObjects[k] = nullptr;
  }
  objectCount = 0;
}

void World::Release() {
  FreeChips();
  FreeObjects();
  ReleaseLand();
}

void World::Detach(Chip* chip) {
  if (chip == nullptr || chip->parent == nullptr) return;
  Chip* parent = chip->parent;
  JointSlot* slot = nullptr;
  for (int k = 0; k < parent->childCount; ++k)
    if (parent->joints[k].child == chip) slot = &parent->joints[k];
  if (slot == nullptr) return;  // the links disagree; leave the tree as it is
  chip->SetRoot(chip);
  chip->pointsActive = chip->pointsAll;
  chip->parent = nullptr;
  chip->ownSlot = nullptr;
  chip->releasedPower = chip->power;
  slot->detachedChild = chip;
  slot->child = nullptr;
}

void World::InitChip(Chip* chip, CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ,
                     float angleX, float angleY, float angleZ) {
  if (chip == nullptr) return;
  chip->fixed = fixed ? 1 : 0;
  chip->shape = shape;
  chip->size = {sizeX, sizeY, sizeZ};
  chip->ghost = 0;
  chip->Reset();
  ApplyCreationAngles(*chip, angleX, angleY, angleZ, false);
}

void World::InitChipTree(Chip* chip, Chip* root) {
  if (chip == nullptr) return;
  chip->velocity = chip->previousVelocity = chip->angularVelocity = Vector3();
  chip->momentum = chip->angularMomentum = Vector3();
  chip->impulseSum = chip->angularImpulseSum = Vector3();
  chip->root = root;
  chip->worldMatrix = chip->rotation.Translate(chip->position);
  chip->UpdateMatrices();
  chip->SetupMass();
  chip->inverseRotation = chip->rotation.Transpose();
  chip->power = chip->filePower;
  chip->armEnergy = 0.0f;
  chip->state = ChipState::kInTree;
  chip->strength = 10000.0f;
  for (int k = 0; k < chip->childCount; ++k) {
    JointSlot& slot = chip->joints[k];
    chip->pointsActive = chip->pointsAttached;
    if (slot.child == nullptr) {
      if (slot.detachedChild == nullptr) continue;
      slot.child = slot.detachedChild;
      slot.child->parent = chip;
      slot.child->root = root;
      slot.child->ownSlot = &slot;
    }
    Chip* child = slot.child;
    const Matrix3 turn = Matrix3().RotateAxis(slot.axis, slot.angle * kDegreesToRadians);
    child->rotation = Matrix4::FromMatrix3(turn.Multiply(Matrix3::FromMatrix4(chip->rotation)));
    child->position = chip->position + slot.anchorParent.TransformCoord(chip->rotation) -
                      slot.anchorChild.TransformCoord(child->rotation);
    InitChipTree(child, root);
  }
}

void StopAllChips(World& world) {
  for (int k = 0; k < world.chipCount; ++k) {
    Chip& chip = *world.chips[k];
    chip.momentum = chip.angularMomentum = chip.impulseSum = chip.angularImpulseSum = Vector3();
    chip.velocity = chip.previousVelocity = chip.angularVelocity = Vector3();
  }
}
