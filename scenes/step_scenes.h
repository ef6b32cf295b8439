// Scenes of the world step, shared by the step tests and the physics benchmark: lands (flat and a
// rolling heightfield), chips made as the chip factory makes them, panel trees, a car, loose debris,
// balls and bullets, and a fingerprint of everything the step changes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/land_mesh.h"
#include "base/random.h"
#include "physics/world.h"

namespace step_scenes {

// A world as the program makes it (1/30 s, 10 sub-steps, gravity on, its own pools, no wind, all
// regulations on), with the generator seeded with 0.
inline std::unique_ptr<World> MakeWorld() {
  SeedRandom(0);
  return std::make_unique<World>(1.0f / 30.0f, 10);
}

// A land of cells × cells square cells of `cell` metres centred on the origin, with the height
// height(x, z) at each vertex. The step gathers its candidate lists anew at its next call.
template <typename Height>
LandMesh* AddLand(World& world, int cells, float cell, Height height) {
  const int side = cells + 1;
  LandMesh* land = world.CreateLand(side * side, 2 * cells * cells);
  const float origin = -0.5f * cell * static_cast<float>(cells);
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      const float px = origin + cell * static_cast<float>(x);
      const float pz = origin + cell * static_cast<float>(z);
      land->vertices[z * side + x].position = {px, height(px, pz), pz};
    }
  }
  const auto at = [side](int x, int z) { return static_cast<std::uint32_t>(z * side + x); };
  int t = 0;
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const std::uint32_t quad[2][3] = {{at(x, z), at(x, z + 1), at(x + 1, z + 1)},
                                        {at(x, z), at(x + 1, z + 1), at(x + 1, z)}};
      for (const auto& face : quad) {
        for (int i = 0; i < 3; ++i) land->triangles[t].indices[i] = face[i];
        ++t;
      }
    }
  }
  land->BuildTriangles();
  world.landChip->bodyKind = BodyKind::kLand;
  world.frameCounter = -1;
  return land;
}

inline LandMesh* AddFlatLand(World& world, int cells = 40, float cell = 1.0f, float height = 0.0f) {
  return AddLand(world, cells, cell, [height](float, float) { return height; });
}

// Rolling ground of 1 m cells: long swells up to about ±0.6 m with short ripples on top.
inline LandMesh* AddHeightfield(World& world, int cells = 128) {
  return AddLand(world, cells, 1.0f, [](float x, float z) {
    return 0.4f * std::sin(x * 0.11f) * std::cos(z * 0.13f) + 0.15f * std::sin(x * 0.7f + z * 0.5f) +
           0.05f * std::cos(x * 1.9f - z * 1.3f);
  });
}

// Sides of a parent a child can join: the anchors in both frames and the plain hinge axis.
enum class Side { kS = 0, kW = 1, kN = 2, kE = 3 };

struct SideJoint {
  Vector3 anchorParent;
  Vector3 anchorChild;
  Vector3 axis;
  int points[6];  // the child's active box points: the side that joins the parent left out
};

inline const SideJoint& JointOf(Side side) {
  static const SideJoint kJoints[4] = {
      {{0, 0, 0.3f}, {0, 0, -0.3f}, {1, 0, 0}, {3, 2, 0, 4, 7, 8}},
      {{0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0, -1}, {0, 3, 1, 4, 5, 8}},
      {{0, 0, -0.3f}, {0, 0, 0.3f}, {-1, 0, 0}, {1, 0, 2, 5, 6, 8}},
      {{-0.3f, 0, 0}, {0.3f, 0, 0}, {0, 0, 1}, {2, 1, 3, 6, 7, 8}},
  };
  return kJoints[static_cast<int>(side)];
}

// A chip with the values the chip factory gives its type. All points are active and attached.
inline Chip* AddTypedChip(World& world, ChipType type) {
  struct Made {
    BodyKind kind;
    CollisionShape shape;
    Vector3 size;
    float density, restitution, friction, friction2, drag;
  };
  Made m{BodyKind::kChip, CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 0.7f, 0.2f, 0.3f, 0.2f, 1.0f};
  switch (type) {
    case ChipType::kCore: m.kind = BodyKind::kCore; break;
    case ChipType::kHub: m = {BodyKind::kHub, CollisionShape::kCylinder, {0.3f, 0.6f, 0.3f}, 1, 0.2f, 0.3f, 0.2f, 0}; break;
    case ChipType::kWheel: m = {BodyKind::kWheel, CollisionShape::kCylinder, {0.6f, 0.1f, 0.6f}, 1.3f, 0.01f, 1.5f, 0.9f, 0.05f}; break;
    case ChipType::kWeight: m.kind = BodyKind::kWeight; m.density = 2.8f; m.restitution = 0.1f; m.friction = 2.2f; m.friction2 = 1.0f; break;
    case ChipType::kFrame: m = {BodyKind::kFrame, CollisionShape::kBox, {0.6f, 0.05f, 0.6f}, 0.7f, 0.1f, 0.8f, 0.6f, 0}; break;
    default: break;
  }
  Chip* chip = world.AddChip(m.shape, false, m.size.x, m.size.y, m.size.z, 0, 0, 0);
  if (chip == nullptr) return nullptr;
  chip->type = type;
  chip->bodyKind = m.kind;
  chip->density *= m.density;
  chip->Reset();
  chip->restitution = m.restitution;
  chip->friction = m.friction;
  chip->friction2 = m.friction2;
  chip->drag = m.drag;
  chip->pointsActive = chip->pointsAttached = chip->pointsAll;
  return chip;
}

// A panel of the given type joined by a hinge (spring 1, damper 0.5) on `side` of parent, its active
// points chosen as the chip factory chooses them.
inline Chip* AddPanelOn(World& world, Chip* parent, Side side, ChipType type = ChipType::kChip,
                        float angle = 0.0f) {
  Chip* chip = AddTypedChip(world, type);
  if (chip == nullptr) return nullptr;
  const SideJoint& j = JointOf(side);
  PointSet points;
  for (int p : j.points) points.Add(chip->pointsAll.points[p]);
  chip->pointsActive = chip->pointsAttached = points;
  chip->direction = static_cast<int>(side);
  world.ConnectHinge(parent, j.anchorParent, chip, j.anchorChild, j.axis, angle, 1.0f, 0.5f);
  return chip;
}

// A wheel on its hub on `side` of parent; the hub's hinge turns it upright by 90 degrees.
inline Chip* AddWheelOn(World& world, Chip* parent, Side side) {
  Chip* hub = AddTypedChip(world, ChipType::kHub);
  const SideJoint& j = JointOf(side);
  world.ConnectHinge(parent, j.anchorParent, hub, j.anchorChild, j.axis, 90.0f, 1.0f, 0.5f);
  Chip* wheel = AddTypedChip(world, ChipType::kWheel);
  world.ConnectAxle(hub, {}, wheel, {}, {0, 1, 0}, 0.0f);
  return wheel;
}

// Poses a finished tree with its core at `at`.
inline void PlaceTree(World& world, Chip* core, const Vector3& at) {
  core->position = at;
  world.InitChipTree(core, core);
  core->UpdateTreeMass();
}

// A flat sheet of `count` panels below one CORE, grown breadth first from the core over a square grid,
// every panel hinged to the neighbour it grew from.
inline Chip* AddPanelTree(World& world, int count, const Vector3& at) {
  Chip* core = AddTypedChip(world, ChipType::kCore);
  const int span = 2 * count + 1;
  std::vector<std::uint8_t> taken(static_cast<std::size_t>(span) * span, 0);
  struct Cell {
    Chip* chip;
    int x, z;
  };
  std::vector<Cell> queue{{core, count, count}};
  taken[static_cast<std::size_t>(count) * span + count] = 1;
  int made = 1;
  static constexpr int kStep[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // S, W, N, E in x, z
  for (std::size_t head = 0; head < queue.size() && made < count; ++head) {
    const Cell cell = queue[head];
    for (int s = 0; s < 4 && made < count; ++s) {
      const int x = cell.x + kStep[s][0], z = cell.z + kStep[s][1];
      std::uint8_t& t = taken[static_cast<std::size_t>(z) * span + x];
      if (t) continue;
      t = 1;
      queue.push_back({AddPanelOn(world, cell.chip, static_cast<Side>(s)), x, z});
      ++made;
    }
  }
  PlaceTree(world, core, at);
  return core;
}

// A chain of `count` chips hinged one after the other on their S sides.
inline Chip* AddHingeChain(World& world, int count, const Vector3& at) {
  Chip* core = AddTypedChip(world, ChipType::kCore);
  Chip* last = core;
  for (int i = 1; i < count; ++i) last = AddPanelOn(world, last, Side::kS);
  PlaceTree(world, core, at);
  return core;
}

// A car of 29 chips: a spine of seven panels with a panel on each side, and a wheel on the outer side
// of the front and the rear side panels. Returns the core; the wheels are the WHEEL chips.
inline Chip* AddCar(World& world, const Vector3& at) {
  Chip* core = AddTypedChip(world, ChipType::kCore);
  Chip* spine[7] = {};
  spine[3] = core;
  for (int i = 2; i >= 0; --i) spine[i] = AddPanelOn(world, spine[i + 1], Side::kN);
  for (int i = 4; i < 7; ++i) spine[i] = AddPanelOn(world, spine[i - 1], Side::kS);
  for (int i = 0; i < 7; ++i) {
    Chip* west = AddPanelOn(world, spine[i], Side::kW);
    Chip* east = AddPanelOn(world, spine[i], Side::kE);
    if (i == 0 || i == 6) {
      AddWheelOn(world, west, Side::kW);
      AddWheelOn(world, east, Side::kE);
    }
  }
  PlaceTree(world, core, at);
  return core;
}

// `count` loose panels over a square of the land, each a tree of its own, dropped from up to 1 m.
inline void AddDebris(World& world, int count, float spacing, float height) {
  const int row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float origin = -0.5f * spacing * static_cast<float>(row - 1);
  for (int i = 0; i < count; ++i) {
    Chip* chip = AddTypedChip(world, ChipType::kChip);
    if (chip == nullptr) return;
    const float x = origin + spacing * static_cast<float>(i % row);
    const float z = origin + spacing * static_cast<float>(i / row);
    PlaceTree(world, chip, {x, height + 0.1f * static_cast<float>(i % 7), z});
  }
}

// A ball of diameter `size` (as the scripts' add-ball makes it) at `at`.
inline Chip* AddBall(World& world, const Vector3& at, float size = 1.0f, float densityFactor = 1.0f) {
  Chip* ball = world.AddObject(CollisionShape::kSphere, false, size, size, size, densityFactor, 0, 0, 0);
  if (ball == nullptr) return nullptr;
  ball->position = at;
  ball->UpdateMatrices();
  ball->UpdateTreeMass();
  return ball;
}

// A small generator of scene inputs, apart from the program's, so that making a scene draws nothing.
struct SceneRandom {
  std::uint32_t state = 12345;
  float Uniform(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// Fires `count` bullets of power `power` from a ring of radius `radius` around `centre` toward it,
// at heights up to `spread` above it, at `speed` metres per frame; each bursts after `range` metres.
inline void FireAcross(World& world, SceneRandom& random, int count, const Vector3& centre, float radius, float spread,
                       float speed, float power, float range) {
  for (int i = 0; i < count; ++i) {
    const float a = random.Uniform(0.0f, 6.2831853f);
    const Vector3 from = centre + Vector3(radius * std::cos(a), random.Uniform(0.0f, spread), radius * std::sin(a));
    const Vector3 to = centre + Vector3(random.Uniform(-2, 2), random.Uniform(0.0f, spread), random.Uniform(-2, 2));
    const Vector3 dir = (to - from).Normalize();
    world.pools.bullets.Add(nullptr, from, dir * speed, power, 0.1f, range, from + dir * range);
  }
}

// The bit patterns of everything the step changes: every chip's and object's pose, motion, tree links
// (as table indices), strength and state, every pool record and the generator's state. Two runs are
// the same exactly when their fingerprints are equal.
struct Fingerprint {
  std::vector<std::uint32_t> words;
  // Where each named part begins in words ("chip 3", "smoke", ...), so that a difference can be named.
  std::vector<std::pair<std::size_t, std::string>> parts;

  void Begin(std::string name) { parts.emplace_back(words.size(), std::move(name)); }

  void Add(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    words.push_back(w);
  }
  void Add(std::int32_t v) { words.push_back(static_cast<std::uint32_t>(v)); }
  void Add(const Vector3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void AddChip(const Chip& c) {
    Add(c.position);
    const float* r = &c.rotation.m11;
    for (int i = 0; i < 16; ++i) Add(r[i]);
    Add(c.momentum);
    Add(c.angularMomentum);
    Add(c.velocity);
    Add(c.angularVelocity);
    Add(c.impulseSum);
    Add(c.angularImpulseSum);
    Add(c.pushOut);
    Add(c.treeTranslation);
    Add(c.strength);
    Add(c.stressAverage);
    Add(c.armEnergy);
    Add(c.largestImpulse);
    Add(static_cast<std::int32_t>(c.state));
    Add(c.contactCount);
    Add(c.hitLand);
    Add(c.hitObject);
    Add(c.hitChip);
    Add(c.hitBullet);
    Add(c.parent != nullptr ? c.parent->index : -1);
    Add(c.root != nullptr ? c.root->index : -1);
  }

  std::uint32_t Hash() const {
    std::uint32_t h = 2166136261u;  // FNV-1a over the words
    for (std::uint32_t w : words) {
      for (int b = 0; b < 4; ++b) {
        h ^= (w >> (8 * b)) & 0xFFu;
        h *= 16777619u;
      }
    }
    return h;
  }
};

inline Fingerprint TakeFingerprint(const World& world) {
  Fingerprint f;
  for (int i = 0; i < world.chipCount; ++i) {
    f.Begin("chip " + std::to_string(i));
    f.AddChip(*world.chips[i]);
  }
  for (int i = 0; i < world.objectCount; ++i) {
    f.Begin("object " + std::to_string(i));
    f.AddChip(*world.objects[i]);
  }
  f.Begin("step order and frame counter");
  for (int i = 0; i < world.chipCount; ++i) f.Add(world.order[i]);
  f.Add(world.frameCounter);
  const std::pair<const ParticleList*, const char*> pools[] = {
      {&world.pools.dust, "dust"}, {&world.pools.splash, "splash"}, {&world.pools.smoke, "smoke"}};
  for (const auto& [pool, name] : pools) {
    f.Begin(name);
    for (const Particle& p : pool->records) {
      f.Add(p.position);
      f.Add(p.velocity);
      f.Add(p.size);
      f.Add(p.life);
    }
    f.Add(pool->next);
  }
  f.Begin("bullets");
  for (const Bullet& b : world.pools.bullets.records) {
    f.Add(b.position);
    f.Add(b.life);
    f.Add(b.range);
  }
  f.Add(world.pools.bullets.next);
  f.Begin("random state");
  f.Add(static_cast<std::int32_t>(RandomState()));
  return f;
}

// "" when two fingerprints are the same word for word; otherwise the first word that differs, named by
// the part it lies in and its place there, with both values.
inline std::string FirstDifference(const Fingerprint& a, const Fingerprint& b) {
  if (a.words.size() != b.words.size())
    return std::to_string(a.words.size()) + " words against " + std::to_string(b.words.size());
  for (std::size_t k = 0; k < a.words.size(); ++k) {
    if (a.words[k] == b.words[k]) continue;
    std::string where = "word " + std::to_string(k);
    for (const auto& [start, name] : a.parts)
      if (start <= k) where = name + ", word " + std::to_string(k - start);
    return where + ": " + std::to_string(a.words[k]) + " against " + std::to_string(b.words[k]);
  }
  return "";
}

}  // namespace step_scenes
