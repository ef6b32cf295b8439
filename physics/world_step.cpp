// The world step: one frame of the world. Bullets are resolved against objects and chips, the effect
// pools move, the land candidate lists are refreshed, and then the sub-steps run: shuffle, tree
// translation, drift correction and tree mass, gravity, contacts, air and water, contact resolution,
// push-out, the joint iterations with the integration of the chips, and the integration of the objects.
//
// The order below is fixed. Every random number of the physics is drawn here or in an operation called
// from here, and a recorded run replays only when the draws come in the same order; changing the order
// of two loops, or of chips within a loop, changes every result that follows.
#include <algorithm>
#include <cmath>

#include "physics/bullet_smoke.h"
#include "base/check.h"
#include "physics/effect_pools.h"
#include "physics/geometry.h"
#include "physics/land_mesh.h"
#include "physics/step_sharing.h"
#include "base/random.h"
#include "physics/world.h"

namespace {

// The coarse land list covers what a tree can reach in a second at this speed, metres per frame.
constexpr float kCoarseReachPerFrame = 7.0f;
// The frame list covers what a tree can reach in one frame, metres.
constexpr float kFrameReach = 7.0f;
// A bullet's sphere test radius around a chip, metres.
constexpr float kChipBulletRadius = 0.3f;
// Bullets pass FRAME, RUDDERF and TRIMF chips (types 32 and up) unless a draw of 100 is this or more.
constexpr std::int32_t kFirstFrameType = 32;
constexpr int kFramePassChance = 70;
// Strength lost per unit of power over mass of a hit.
constexpr float kBulletDamage = 2.52f;
// Energy an ARM gains per frame.
constexpr float kArmEnergyPerFrame = 5000.0f;


bool IsRoot(const Chip& chip) { return chip.parent == nullptr; }

// A shot bounces the body along its flight and away from the hit point.
void PushByBullet(Chip& body, const Vector3& dir, const Vector3& hit, float power) {
  body.ApplyForce(dir * power, hit);
  body.ApplyForce((body.position - hit).NormalizeSafe() * power, hit);
}

// Every live bullet against every object; a bullet flies on through the objects of the table and hits
// each one its path reaches this frame.
void BulletsAgainstObjects(World& world) {
  for (Bullet& bullet : world.pools.bullets.records) {
    if (!(bullet.life > 0.0f)) continue;
    for (int i = 0; i < world.objectCount; ++i) {
      Chip& object = *world.objects[i];
      const Vector3 dir = bullet.velocity.NormalizeSafe();
      const float t = RaySphereDistance(object.position, object.radius, bullet.position, dir);
      if (!(t >= 0.0f && bullet.velocity.Length() > t)) continue;
      object.hitBullet += 1;
      bullet.life = -1.0f;
      const Vector3 hit = bullet.position + dir * t;
      PushByBullet(object, dir, hit, bullet.power);
      EmitHitPuffs(world.pools.smoke, hit, bullet.power, 1.0f, 1.0f, 1.0f);
    }
  }
}

// A chip destroyed by bullets leaves its tree: a chip with a parent breaks off with its subtree, a root
// loses all its children, which become trees of their own.
void DestroyChip(World& world, Chip& chip) {
  if (chip.parent != nullptr) {
    world.Detach(&chip);
  } else {
    for (int k = 0; k < chip.childCount; ++k) {
      Chip* child = chip.joints[k].child;
      if (child == nullptr) continue;
      child->state = ChipState::kBroken;
      world.Detach(child);
    }
  }
  chip.state = ChipState::kBroken;
  chip.strength = -1.0f;
}

// Every bullet still alive against the model chips; the nearest chip on its path this frame takes it.
void BulletsAgainstChips(World& world) {
  for (Bullet& bullet : world.pools.bullets.records) {
    if (!(bullet.life > 0.0f)) continue;
    const Vector3 dir = bullet.velocity.NormalizeSafe();
    const float reach = bullet.velocity.Length();
    Chip* best = nullptr;
    float bestT = 1000000.0f;
    for (int i = 0; i < world.chipCount; ++i) {
      Chip& chip = *world.chips[i];
      if (&chip == bullet.owner || chip.type == ChipType::kCowl) continue;
      // The draw is made for every such chip and live bullet, before any distance test.
      if (static_cast<std::int32_t>(chip.type) >= kFirstFrameType && Rand() % 100 < kFramePassChance)
        continue;
      const float t = RaySphereDistance(chip.position, kChipBulletRadius, bullet.position, dir);
      if (t >= 0.0f && reach > t && t < bestT) {
        best = &chip;
        bestT = t;
      }
    }
    if (best == nullptr) continue;

    bullet.life = -1.0f;
    best->hitBullet += 1;
    const Vector3 hit = bullet.position + dir * bestT;
    PushByBullet(*best, dir, hit, bullet.power);
    best->strength = best->strength - bullet.power / best->mass * kBulletDamage;
    if (best->strength < 1.0f) {
      EmitHitPuffs(world.pools.smoke, hit, bullet.power, 0.0f, 0.0f, 0.0f);
      DestroyChip(world, *best);
    } else {
      EmitHitPuffs(world.pools.smoke, hit, bullet.power, 1.0f, 1.0f, 1.0f);
    }
  }
}

// Bullets whose range ran out burst into smoke; the bullet update that follows removes them.
void BurstBullets(EffectPools& pools) {
  for (const Bullet& bullet : pools.bullets.records)
    if (bullet.life > 0.0f && bullet.range < 0.0f) EmitBurstPuffs(pools.smoke, bullet);
}

void UpdateEffectPools(EffectPools& pools) {
  pools.dust.Update();
  pools.splash.Update();
  pools.bullets.Update();
  pools.smoke.Update();
}

// Fresh matrices, empty contact lists and cleared frame sums; the ARMs recharge.
void PrepareFrame(World& world) {
  for (int i = 0; i < world.chipCount; ++i) {
    Chip& chip = *world.chips[i];
    chip.UpdateMatrices();
    chip.largestImpulse = 0.0f;
    chip.impulseSum = Vector3();
    chip.angularImpulseSum = Vector3();
    chip.contacts[0].frictionImpulse = Vector3();  // accumulates over the frame's sub-steps
    if (chip.type == ChipType::kArm) {
      chip.armEnergy += kArmEnergyPerFrame;
      if (chip.armEnergy >= chip.armEnergyMax) chip.armEnergy = chip.armEnergyMax;
    }
  }
  for (int i = 0; i < world.objectCount; ++i) {
    Chip& object = *world.objects[i];
    object.UpdateMatrices();
    object.largestImpulse = 0.0f;
    object.impulseSum = Vector3();
    object.angularImpulseSum = Vector3();
    // An object's first entry accumulates like a chip's, so it is cleared with the frame too.
    object.contacts[0].frictionImpulse = Vector3();
  }
}

// The coarse list once a second (or when another part asks for it), the frame list every frame.
void GatherLand(World& world) {
  LandMesh& land = *world.landMesh;
  if (world.frameCounter <= 0) {
    land.ClearCoarse();
    const float reach = kCoarseReachPerFrame / world.frameTime;
    for (int i = 0; i < world.chipCount; ++i) {
      const Chip& chip = *world.chips[i];
      if (IsRoot(chip)) land.GatherCoarse(chip.treeCentre, reach + chip.treeRadius);
    }
    for (int i = 0; i < world.objectCount; ++i)
      land.GatherCoarse(world.objects[i]->treeCentre, reach + world.objects[i]->treeRadius);
  }
  land.ClearFrame();
  for (int i = 0; i < world.chipCount; ++i) {
    const Chip& chip = *world.chips[i];
    if (IsRoot(chip)) land.GatherFrame(chip.treeCentre, chip.treeRadius + kFrameReach);
  }
  for (int i = 0; i < world.objectCount; ++i)
    land.GatherFrame(world.objects[i]->treeCentre, world.objects[i]->treeRadius + kFrameReach);
}

// Swaps chipCount / 10 random pairs of the visiting order, so that no chip is always solved first.
void ShuffleOrder(World& world) {
  for (int n = world.chipCount / 10; n > 0; --n) {
    const int a = Rand() % world.chipCount;
    const int b = Rand() % world.chipCount;
    const std::int32_t held = world.order[a];
    world.order[a] = world.order[b];
    world.order[b] = held;
  }
}

// Moves a tree by the push-out its chips gathered last sub-step, corrects its joints' drift and
// refreshes its mass, centres and radius.
void PrepareTree(World& world, Chip& root) {
  const Vector3 translation = root.treeTranslation;
  root.TranslateTree(translation);
  world.CorrectJointDrift(&root);
  root.UpdateTreeMass();
}

void ApplyGravity(World& world, Chip& body) {
  if (!body.fixed) body.ApplyImpulse(world.gravity * body.mass * world.dt, body.position);
  body.contactCount = 0;
}

// Finds the contacts of the sub-step: objects with the land and with each other, trees with the land,
// and every chip with every object. Two model chips are never paired.
void FindContacts(World& world, StepSharing& sharing) {
  LandMesh* land = world.landMesh;
  Chip* landChip = world.landChip;
  const bool hasLand = land != nullptr && landChip != nullptr;
  for (int i = 0; i < world.objectCount; ++i) {
    Chip& object = *world.objects[i];
    object.pushOut = Vector3();
    object.treeTranslation = Vector3();
    object.substepContacts = 0;
    if (!hasLand) continue;
    land->GatherStep(object.treeCentre, object.treeRadius);
    object.Collide(landChip);
  }
  for (int i = 0; i < world.objectCount; ++i)
    for (int j = i + 1; j < world.objectCount; ++j)
      if (world.objects[i] != world.objects[j]) world.objects[i]->Collide(world.objects[j]);
  for (int n = 0; n < world.chipCount; ++n) {
    Chip& chip = *world.chips[world.order[n]];
    chip.pushOut = Vector3();
    chip.treeTranslation = Vector3();
    if (!IsRoot(chip)) continue;
    chip.substepContacts = 0;
    if (!hasLand) continue;
    land->GatherStep(chip.treeCentre, chip.treeRadius);
    sharing.CollideTreeWithLand(chip, landChip);  // goes on through the whole tree
  }
  for (int n = 0; n < world.chipCount; ++n) {
    Chip& chip = *world.chips[world.order[n]];
    for (int i = 0; i < world.objectCount; ++i) chip.Collide(world.objects[i]);
  }
}

// Half of each chip's push-out at once; its root takes the largest component of its tree's chips and
// moves the whole tree by it at the next sub-step.
void PushOut(World& world) {
  for (int n = 0; n < world.chipCount; ++n) {
    Chip& chip = *world.chips[world.order[n]];
    if (chip.contactCount <= 0) continue;
    Vector3& tree = chip.root->treeTranslation;
    if (std::fabs(chip.pushOut.x) > std::fabs(tree.x)) tree.x = chip.pushOut.x;
    if (std::fabs(chip.pushOut.y) > std::fabs(tree.y)) tree.y = chip.pushOut.y;
    if (std::fabs(chip.pushOut.z) > std::fabs(tree.z)) tree.z = chip.pushOut.z;
    chip.position += chip.pushOut * 0.5f;
  }
  for (int i = 0; i < world.objectCount; ++i) {
    Chip& object = *world.objects[i];
    if (object.contactCount > 0) object.position += object.pushOut * 0.5f;
  }
}

}  // namespace

void World::Step(bool noModelAir) {
  dt = frameTime / static_cast<float>(substeps);
  if (paused || stopped) return;
  sharing_->BeginFrame();

  for (int i = 0; i < chipCount; ++i) {
    Chip& chip = *chips[i];
    chip.previousPosition = chip.position;
    chip.hitLand = chip.hitObject = chip.hitChip = chip.hitBullet = 0;
  }
  for (int i = 0; i < objectCount; ++i) {
    Chip& object = *objects[i];
    object.previousPosition = object.position;
    object.hitLand = object.hitObject = object.hitChip = object.hitBullet = 0;
  }

  BulletsAgainstObjects(*this);
  BulletsAgainstChips(*this);
  BurstBullets(pools);
  UpdateEffectPools(pools);
  PrepareFrame(*this);
  if (landMesh != nullptr) GatherLand(*this);

  const float h = frameTime / static_cast<float>(substeps);
  const float k = h / static_cast<float>(g_JointIterations);
  for (int s = 0; s < substeps; ++s) {
    ShuffleOrder(*this);
    for (int n = 0; n < chipCount; ++n) {
      Chip& chip = *chips[order[n]];
      if (IsRoot(chip)) sharing_->PrepareTree(chip);
    }
    for (int i = 0; i < objectCount; ++i) PrepareTree(*this, *objects[i]);

    jointOrderToggle = jointOrderToggle ? 0 : 1;

    for (int i = 0; i < objectCount; ++i) ApplyGravity(*this, *objects[i]);
    for (int n = 0; n < chipCount; ++n) ApplyGravity(*this, *chips[order[n]]);

    FindContacts(*this, *sharing_);

    for (int i = 0; i < objectCount; ++i)
      if (!objects[i]->fixed) objects[i]->ApplyAirAndWater();
    if (!noModelAir) sharing_->ApplyChipAirAndWater();

    for (int i = 0; i < objectCount; ++i) objects[i]->ResolveContacts();
    sharing_->ResolveChipContacts();

    PushOut(*this);

    for (int iteration = 0; iteration < g_JointIterations; ++iteration) {
      dt = h;
      drawingTransformLater = iteration + 1 < g_JointIterations ? 1 : 0;
      sharing_->BeginJointIteration(iteration);
      for (int n = 0; n < chipCount; ++n) {
        Chip& chip = *chips[order[n]];
        if (IsRoot(chip)) sharing_->SolveRootTree(chip);
      }
      dt = k;
      sharing_->IntegrateChips();
      dt = h;
    }
    for (int i = 0; i < objectCount; ++i) objects[i]->Integrate();
  }

  frameCounter += 1;
  if (static_cast<float>(frameCounter) >= 1.0f / frameTime) frameCounter = 0;
  sharing_->EndFrame();
}
