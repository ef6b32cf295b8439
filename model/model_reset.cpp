// Model reset and chip snapshots.
#include "model/model_reset.h"

#include "model/model_chips.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "base/check.h"
#include "physics/land_mesh.h"
#include "base/random.h"
#include "physics/world.h"

namespace {

Chip& RootChip(const ModelTables& tables, int rootIndex) {
  VANTOR_CHECK(rootIndex >= 0 && rootIndex < tables.chipCount && tables.chips[rootIndex] != nullptr);
  return *tables.chips[rootIndex];
}

void TurnAndPose(World& world, Chip& root, float heading) {
  root.rotation = Matrix4::Identity().RotateY(heading);
  world.InitChipTree(&root, &root);
}

// A fresh record for a copy, made as the world makes any chip.
Chip* NewRecord() { return new Chip(CollisionShape::kBox, false, 0.0f, 0.0f, 0.0f); }

void CopyRecord(Chip*& destination, const Chip* source) {
  if (destination == nullptr) destination = NewRecord();
  *destination = *source;
  destination->root = destination;
}

// Rebuilds the land's candidate lists for the positions the chips and objects have now: the coarse
// list around every free tree (as far as it can travel in 5 s), then the frame list near each one.
void RebuildLandCandidates(World& world) {
  LandMesh* land = world.landMesh;
  if (land == nullptr) return;
  auto eachFreeTree = [&world](auto&& gather) {
    for (int i = 0; i < world.chipCount; ++i)
      if (world.chips[i]->parent == nullptr) gather(*world.chips[i]);
    for (int i = 0; i < world.objectCount; ++i)
      if (world.objects[i]->parent == nullptr) gather(*world.objects[i]);
  };
  land->ClearCoarse();
  eachFreeTree([&](const Chip& c) { land->GatherCoarse(c.treeCentre, 5.0f / world.frameTime + c.treeRadius); });
  land->ClearFrame();
  eachFreeTree([&](const Chip& c) { land->GatherFrame(c.treeCentre, c.treeRadius + 5.0f); });
}

}  // namespace

void ResetVehicle(World& world, ModelTables& tables, int rootIndex, float heading) {
  Chip& root = RootChip(tables, rootIndex);
  SeedRandom(0);
  tables.ticks = 0;
  root.power = 0.0f;
  root.filePower = 0.0f;
  root.releasedPower = 0.0f;
  TurnAndPose(world, root, heading);
  root.UpdateTreeMass();
  root.position.y = root.position.y + root.treeRadius + 0.5f;
  TurnAndPose(world, root, heading);
  world.frameCounter = 0;  // the next step gathers the land candidates anew
  tables.breakGraceFrames = kBreakGraceFrames;
  root.armEnergy = 0.0f;
  root.strength = 10000.0f;
  root.pushOut = Vector3();
  root.treeTranslation = Vector3();
  root.contactCount = 0;
  root.hitLand = root.hitObject = root.hitChip = root.hitBullet = 0;
  world.breakable = 0;
}

void ResetVehicleToDefaults(World& world, ModelTables& tables, int rootIndex, float heading) {
  Chip& root = RootChip(tables, rootIndex);
  tables.ticks = 0;
  root.power = 0.0f;
  ResetVariablesToDefaults(tables);
  TurnAndPose(world, root, heading);
  world.frameCounter = 0;
  tables.breakGraceFrames = kBreakGraceFrames;
  world.breakable = 0;
}

void CopyChipArray(const World& world, Chip** destination, Chip* const* source) {
  for (int i = 0; i < world.objectCount; ++i) CopyRecord(destination[i], source[i]);
}

void CopyChipArrayLinked(const World& world, Chip** destination, Chip* const* source) {
  const int count = world.chipCount;
  for (int i = 0; i < count; ++i) CopyRecord(destination[i], source[i]);
  // Links are re-pointed by chip index; a link to a chip that is not in the source table stays.
  auto map = [&](Chip* chip) -> Chip* {
    if (chip == nullptr) return nullptr;
    for (int i = 0; i < count; ++i)
      if (source[i] == chip) return destination[i];
    return chip;
  };
  for (int i = 0; i < count; ++i) {
    Chip& from = *source[i];
    Chip& to = *destination[i];
    from.contactCount = from.substepContacts = 0;
    to.contactCount = to.substepContacts = 0;
    to.root = map(from.root);
    to.parent = map(from.parent);
    for (int k = 0; k < from.childCount && k < Chip::kMaxJoints; ++k) {
      to.joints[k] = from.joints[k];
      to.joints[k].child = map(from.joints[k].child);
      to.joints[k].detachedChild = map(from.joints[k].detachedChild);
    }
    to.ownSlot = nullptr;
    if (from.parent != nullptr && from.ownSlot != nullptr && to.parent != nullptr)
      to.ownSlot = &to.parent->joints[from.ownSlot->slotIndex];
  }
}

void RestoreAfterLogLoad(World& world, ModelTables& tables) {
  tables.ticks = tables.startTick;
  for (int i = 0; i < tables.variableCount; ++i) {
    tables.variables[i].value = tables.variables[i].startValue;  // not clamped: the start value stands as logged
    PushVariable(tables, tables.variables[i]);
  }
  if (tables.chipCount > 0 && tables.chips[0] != nullptr) tables.chips[0]->UpdateTreeMass();
  RebuildLandCandidates(world);
}
