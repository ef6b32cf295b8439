// Contact generation: the contacts of one body with the land or with one other body, added to the bodies'
// contact lists, where the contact resolution of the same sub-step turns them into impulses. Model chips
// are never paired with each other; the world step decides which pairs meet.
#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/step_sharing.h"
#include "physics/step_workers.h"
#include "physics/world.h"

namespace {

// Room for up to N values of T of which only the first `count` are made: a box has a handful of active
// points, and making all N for every land search costs more than the search's own setup.
template <typename T, int N>
class FirstValues {
  static_assert(std::is_trivially_destructible_v<T>);

 public:
  explicit FirstValues(int count) {
    std::uninitialized_value_construct_n(reinterpret_cast<T*>(bytes_), std::clamp(count, 0, N));
  }
  T* data() { return std::launder(reinterpret_cast<T*>(bytes_)); }

 private:
  alignas(T) unsigned char bytes_[sizeof(T) * N];
};

// A ghost takes part in no collision; only the value 1 means that (higher values only change drawing).
bool IsGhost(const Chip& chip) { return chip.ghost == 1; }

// Each active point of the chip, moved by `motion`, against the faces of the tree's step list; the
// deepest face counts. Returns whether any point touched.
bool CollidePointsWithLand(Chip& chip, Chip* land, const LandMesh& mesh, const Vector3& motion,
                           int worker = 0) {
  const int count = std::clamp(chip.pointsActive.count, 0, PointSet::kCapacity);
  FirstValues<Vector3, PointSet::kCapacity> pointValues(count);
  FirstValues<LandContact, PointSet::kCapacity> contactValues(count);
  Vector3* points = pointValues.data();
  LandContact* contacts = contactValues.data();
  for (int k = 0; k < count; ++k) points[k] = chip.pointsActive.points[k].TransformCoord(chip.worldMatrix);
  mesh.NearestContacts(std::span<const Vector3>(points, count), motion, std::span<LandContact>(contacts, count),
                       worker);
  bool found = false;
  for (int k = 0; k < count; ++k) {
    const LandContact& c = contacts[k];
    if (c.depth < 0.0f) {
      // The deepest face is not named, so its spin damping is unknown: a point contact damps no spin
      // (a wheel's rim contacts carry the surface's damping).
      chip.AddContact(points[k], c.normal, c.depth, land, c.surfaceFriction2, c.surfaceFriction, 0.0f);
      found = true;
    }
  }
  return found;
}

// A wheel's rim: per near face, the rim point deepest toward the face, tested as a moving point.
bool CollideRimWithLand(Chip& chip, Chip* land, const LandMesh& mesh, const Vector3& motion) {
  // The wheel's axis is its local y axis in world space: the second row of its rotation.
  const Vector3 axis(chip.rotation.m21, chip.rotation.m22, chip.rotation.m23);
  bool found = false;
  for (int k = 0; k < mesh.nearCount; ++k) {
    const LandTriangle& face = mesh.triangles[mesh.nearList[k]];
    Vector3 toward = face.normal.Cross(axis).Cross(axis).NormalizeSafe();
    if (toward.Dot(face.normal) > 0.0f) toward = -toward;
    const Vector3 rim = chip.position + toward * chip.radius;
    Vector3 normal;
    const float depth = face.TestMovingPoint(rim, motion, normal);
    if (depth < 0.0f) {
      chip.AddContact(rim, face.normal, depth, land, face.surfaceFriction2, face.surfaceFriction,
                      face.spinDamping);
      found = true;
    }
  }
  return found;
}

// A ball against every near face, the face itself or, failing that, its nearest edge.
bool CollideSphereWithLand(Chip& chip, Chip* land, const LandMesh& mesh) {
  bool found = false;
  for (int k = 0; k < mesh.nearCount; ++k) {
    const LandTriangle& face = mesh.triangles[mesh.nearList[k]];
    Vector3 touched;
    const float depth = face.TestSphere(chip.position, chip.radius, touched);
    if (depth <= 0.0f) {
      chip.AddContact(touched, (chip.position - touched).NormalizeSafe(), depth, land,
                      face.surfaceFriction2, face.surfaceFriction, face.spinDamping);
      found = true;
    }
  }
  return found;
}

// The chip's own contacts with the land; a box searches with the land search scratch of `worker`.
bool CollideWithLand(Chip& chip, Chip* land, int worker = 0) {
  World* world = chip.world;
  if (world == nullptr || world->landMesh == nullptr) return false;
  LandMesh& mesh = *world->landMesh;
  const float dt = world->dt;
  // How far gravity moves a body in half a sub-step: the near search reaches that much further.
  const float margin = world->gravity.Length() * dt * 0.5f;
  switch (chip.shape) {
    case CollisionShape::kBox:
      return CollidePointsWithLand(chip, land, mesh, chip.velocity * dt * 20.0f, worker);
    case CollisionShape::kCylinder: {
      chip.UpdateMatrices();
      mesh.GatherNear(chip.position, chip.radius + margin);
      const Vector3 motion = chip.velocity * dt * 10.0f;
      const bool rim = CollideRimWithLand(chip, land, mesh, motion);
      const bool points = CollidePointsWithLand(chip, land, mesh, motion);
      return rim || points;
    }
    case CollisionShape::kSphere:
      chip.UpdateMatrices();
      mesh.GatherNear(chip.position, chip.radius + margin);
      return CollideSphereWithLand(chip, land, mesh);
    case CollisionShape::kLand:
      return false;
  }
  return false;
}

// Trees with fewer boxes than this search the land on one thread: sharing would cost more than it saves.
constexpr int kSharedLandSearchMinimum = 64;
// Boxes searched in one round of the shared loop.
constexpr int kLandSearchRound = 8;

// The boxes of a tree whose land searches wait to be shared out.
struct LandWork {
  static constexpr int kCapacity = 1024;
  int count = 0;
  Chip* boxes[kCapacity];
  std::uint8_t found[kCapacity];
};

void CountLandContact(Chip& chip) {
  chip.root->substepContacts += 1;
  chip.hitLand += 1;
}

// The walk over a tree against the land: a cowl and the chips below it never meet the land, a ghost
// (or a ghost land) tests nothing but its children go on. Each chip tested is tested here at once, or,
// for a box, put on the list. A chip's test writes only its own contact list, so the order in which
// the tests run changes no result, and the counts are sums.
void GatherLandWork(Chip& chip, Chip* land, LandWork& work) {
  if (&chip == land || chip.IsCowl()) return;
  if (!IsGhost(chip) && !IsGhost(*land)) {
    if (chip.shape == CollisionShape::kBox && work.count < LandWork::kCapacity) {
      work.boxes[work.count++] = &chip;
    } else if (CollideWithLand(chip, land)) {
      CountLandContact(chip);
    }
  }
  for (int k = 0; k < chip.childCount; ++k)
    if (chip.joints[k].child != nullptr) GatherLandWork(*chip.joints[k].child, land, work);
}

// The land searches of the boxes on the list, shared among `workers` when given, then their counts.
void SearchLandWork(LandWork& work, Chip* land, StepWorkers* workers) {
  auto search = [&work, land](int worker, int round) {
    const int end = std::min(work.count, (round + 1) * kLandSearchRound);
    for (int i = round * kLandSearchRound; i < end; ++i)
      work.found[i] = CollideWithLand(*work.boxes[i], land, worker) ? 1 : 0;
  };
  const int rounds = (work.count + kLandSearchRound - 1) / kLandSearchRound;
  if (workers != nullptr) {
    workers->Run(rounds, search);
  } else {
    for (int round = 0; round < rounds; ++round) search(0, round);
  }
  for (int i = 0; i < work.count; ++i)
    if (work.found[i] != 0) CountLandContact(*work.boxes[i]);
}

// A box or cylinder's active points against the other body's bounding sphere, whatever its shape.
bool CollidePointsWithBody(Chip& chip, Chip& other) {
  bool found = false;
  for (int k = 0; k < chip.pointsActive.count; ++k) {
    const Vector3 point = chip.pointsActive.points[k].TransformCoord(chip.worldMatrix);
    const Vector3 offset = point - other.position;
    const float depth = offset.Length() - other.radius;
    if (depth <= 0.0f) {
      const Vector3 normal = offset.NormalizeSafe();
      chip.AddContact(point, normal, depth, &other, 0.0f, 0.0f, 0.0f);
      other.AddContact(point, -normal, depth, &chip, 0.0f, 0.0f, 0.0f);
      other.hitChip += 1;
      found = true;
    }
  }
  return found;
}

// Two balls: each side gets half the overlap as its depth.
bool CollideSpheres(Chip& chip, Chip& other) {
  const Vector3 offset = chip.position - other.position;
  const float depth = (offset.Length() - (chip.radius + other.radius)) * 0.5f;
  if (!(depth < 0.0f)) return false;
  const Vector3 normal = offset.NormalizeSafe();
  const Vector3 point = chip.position - normal * chip.radius;
  chip.AddContact(point, normal, depth, &other, 0.0f, 0.0f, 0.0f);
  other.AddContact(point, -normal, depth, &chip, 0.0f, 0.0f, 0.0f);
  return true;
}

bool CollideWithBody(Chip& chip, Chip& other) {
  if (chip.shape == CollisionShape::kBox || chip.shape == CollisionShape::kCylinder)
    return CollidePointsWithBody(chip, other);
  if (chip.shape == CollisionShape::kSphere && other.shape == CollisionShape::kSphere)
    return CollideSpheres(chip, other);
  return false;
}

}  // namespace

void Chip::Collide(Chip* other) {
  if (other == nullptr || other == this) return;
  if (other->shape == CollisionShape::kLand) {
    LandWork work;
    GatherLandWork(*this, other, work);
    SearchLandWork(work, other, nullptr);
    return;
  }
  // A cowl makes no contacts.
  if (IsCowl() || IsGhost(*this) || IsGhost(*other)) return;

  if (CollideWithBody(*this, *other)) {
    if (root != nullptr) root->substepContacts += 1;
    hitObject += 1;
    if (other->root != nullptr) other->root->substepContacts += 1;
    other->hitObject += 1;
  }
}

void StepSharing::CollideTreeWithLand(Chip& top, Chip* land) {
  if (land == nullptr || land->shape != CollisionShape::kLand) {
    top.Collide(land);
    return;
  }
  LandWork work;
  GatherLandWork(top, land, work);
  // The workers are asked for (and made) only for a tree with boxes enough to share.
  SearchLandWork(work, land, work.count >= kSharedLandSearchMinimum ? LandSearchWorkers() : nullptr);
}

void Chip::AddContact(const Vector3& point, const Vector3& normal, float depth, Chip* other,
                      float surfaceFriction2, float surfaceFriction, float spinDamping) {
  int slot = contactCount;
  if (contactCount >= kMaxContacts) {
    // Full: the deepest contacts carry the push-out and most of the impulse, so the shallowest entry
    // (the first of equals) gives way to a deeper newcomer. Entries keep their order otherwise.
    int shallowest = 0;
    for (int k = 1; k < kMaxContacts; ++k)
      if (contacts[k].depth > contacts[shallowest].depth) shallowest = k;
    if (!(depth < contacts[shallowest].depth)) return;
    slot = shallowest;
  } else {
    contactCount += 1;
  }
  ContactEntry& entry = contacts[slot];
  entry.point = point;
  entry.normal = normal;
  entry.depth = depth;
  entry.surfaceFriction2 = surfaceFriction2;
  entry.surfaceFriction = surfaceFriction;
  entry.spinDamping = spinDamping;
  entry.other = other;
}
