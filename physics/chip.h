// Chip: the one solid-body record of the simulator. Every panel, wheel, hub, jet, weight, cowl and arm
// of a model is a chip; so is every loose object (ball) and the land chip that stands for the land mesh
// in contacts. The world owns every chip; pointers between chips are plain references.
// Methods by file: mass, matrices and tree poses in chip.cpp; forces, torques and integration in
// chip_motion.cpp; contacts in chip_collide.cpp and chip_resolve_contacts.cpp; air and water in
// chip_air_water.cpp.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/quaternion.h"
#include "base/vector3.h"

class EffectOutlet;
class World;
struct Chip;

// Codes of Chip::shape: the collision test and the mass formula.
enum class CollisionShape : std::int32_t { kLand = -1, kBox = 0, kCylinder = 1, kSphere = 3 };

// Codes of Chip::type: the model-file chip type.
enum class ChipType : std::int32_t {
  kCore = 0,
  kChip = 1,
  kRudder = 2,
  kHub = 3,  // made for each WHEEL and RLW
  kWheel = 4,
  kRlw = 5,
  kTrim = 6,
  kJet = 7,  // OPTION 1 or 2 makes it a balloon
  kWeight = 8,
  kCowl = 9,  // bullets pass through it
  kArm = 10,
  kBall = 31,  // loose object
  kFrame = 33,
  kRudderF = 34,
  kTrimF = 35,
};

// Codes of Chip::bodyKind: the physics and drawing kind; also the index of the chip's mesh.
enum class BodyKind : std::int32_t {
  kLand = -1,
  kCore = 0,  // also loose objects
  kChip = 1,
  kWheel = 2,  // drift correction does not descend below it
  kRlw = 3,
  kRudder = 4,
  kTrim = 5,
  kHub = 6,  // its hinge breaks only by the direct stress rule
  kFrame = 7,
  kJet = 10,
  kRudderF = 16,
  kTrimF = 17,
  kWeight = 21,
  kCowl = 23,  // massless; never integrated, no contacts, no air or water
  kArm = 30,
};

// Codes of Chip::state.
enum class ChipState : std::int32_t {
  kInTree = 0,    // in its tree, a root, or split off by a script
  kReleased = 1,  // released by a script
  kBroken = 2,    // broken off by joint stress, drift correction or bullets
};

// Codes of JointSlot::kind; 0 only in a slot that was never connected.
enum class JointKind : std::int32_t { kNone = 0, kAxle = 1, kHinge = 2, kFixed = 3 };

// A fixed list of contact points in the chip's body frame.
struct PointSet {
  static constexpr int kCapacity = 64;
  std::int32_t count = 0;
  Vector3 points[kCapacity];

  // Appends a point; a full set ignores further points.
  void Add(const Vector3& p) {
    if (count < kCapacity) points[count++] = p;
  }
};

// One contact of the chip in the current sub-step.
struct ContactEntry {
  Vector3 point;               // world position
  Vector3 normal;              // unit, from the other body toward this chip
  float depth = 0.0f;          // signed separation along the normal; negative while penetrating
  float surfaceFriction2 = 0.0f;
  float surfaceFriction = 0.0f;
  float spinDamping = 0.0f;    // fraction of a wheel's angular momentum the contact removes
  Chip* other = nullptr;       // the body touched (the land chip for land contacts)
  Vector3 frictionImpulse;     // recorded by the contact resolution for the force display
  Vector3 normalImpulse;
};

// A hinge's reference vector across its axis, in the parent's body frame and as the child's body frame
// holds it in the joint's rest pose (turned back by the joint angle); both depend only on the axis and
// the angle they were made from (MakeHingeReference in joints.cpp).
struct HingeReference {
  Vector3 axis;
  float angle = 0.0f;
  std::uint8_t made = 0;
  Vector3 parentSide;
  Vector3 childSide;

  // Whether the vectors were made from exactly these values (bit for bit).
  bool MadeFrom(const Vector3& a, float angle_) const {
    return made != 0 && std::bit_cast<std::uint32_t>(angle) == std::bit_cast<std::uint32_t>(angle_) &&
           std::bit_cast<std::uint32_t>(axis.x) == std::bit_cast<std::uint32_t>(a.x) &&
           std::bit_cast<std::uint32_t>(axis.y) == std::bit_cast<std::uint32_t>(a.y) &&
           std::bit_cast<std::uint32_t>(axis.z) == std::bit_cast<std::uint32_t>(a.z);
  }
};

// One joint from a chip to a child; every chip has 12.
struct JointSlot {
  JointKind kind = JointKind::kNone;
  std::int32_t slotIndex = 0;
  Chip* child = nullptr;          // null while the child is detached
  Chip* detachedChild = nullptr;  // the child a detach took out, kept for re-attachment
  Vector3 anchorParent;           // joint point in the parent's body frame
  Vector3 anchorChild;            // joint point in the child's body frame
  Vector3 axis;                   // unit joint axis in the parent's body frame
  float angle = 0.0f;             // ANGLE, degrees
  float spring = 0.0f;            // SPRING; also the drift correction gate
  float damper = 0.0f;            // DAMPER; also the drift correction gain
  float brake = 0.0f;             // BRAKE of an axle
  float breakThreshold = 0.0f;    // stress above which the joint breaks
  float lastDrift = 0.0f;         // anchor drift at the last drift correction
  HingeReference hingeReference;  // kept by the tree solver for a hinge
};

struct Chip {
  static constexpr int kMaxJoints = 12;
  static constexpr int kMaxContacts = 50;
  static constexpr int kNameLength = 64;

  // The fields the step reads on every solve and integration come first, within a few cache lines of
  // each other; the joint slots follow, and the contact list, point sets and model parameters (large,
  // and read far less often) come last. The joint pair solver (joint_point_pair.cpp) reads and writes
  // momentum, angularMomentum, impulseSum and angularImpulseSum as one run of twelve floats, so those
  // four stay together in that order (it asserts so); it loads position, velocity and angularVelocity
  // with the four bytes after each, so none of those may be the last field. Other fields may move.
  CollisionShape shape = CollisionShape::kBox;
  std::int32_t index = 0;  // slot in the world's chip table (or object table)
  ChipType type = ChipType::kCore;
  BodyKind bodyKind = BodyKind::kCore;
  Vector3 size;  // metres: box x, y (thickness), z; cylinder diameter x, thickness y; sphere diameter
  std::uint8_t fixed = 0;  // immovable: no gravity, air, water or contact response of its own
  std::int32_t ghost = 0;  // exactly 1: no collisions; 1 or more: drawn only when ghosts are shown
  World* world = nullptr;  // the owner; its dt is the step of forces and integration

  // Pose and motion.
  Vector3 position;          // centre, world frame, metres
  Vector3 previousPosition;  // position at the start of the frame
  Matrix4 rotation;          // body to world, row vectors
  Matrix4 inverseRotation;   // transpose of rotation
  Quaternion orientation;    // the integrated quantity
  Vector3 momentum;          // kg·m/s
  Vector3 angularMomentum;
  Vector3 impulseSum;  // linear impulses since the start of the frame
  Vector3 angularImpulseSum;
  Vector3 velocity;          // momentum / mass
  Vector3 previousVelocity;  // before the last integration step (trapezoid rule)
  Vector3 angularVelocity;   // angularMomentum × inverseInertiaWorld

  // Surface and mass.
  float restitution = 1.0f;
  float friction = 1.0f;
  float friction2 = 1.0f;
  float drag = 1.0f;         // air drag factor
  float density = 1000.0f;   // kg/m³; 0 for a cowl
  float volume = 0.0f;       // m³
  float mass = 0.0f;         // kg; 0 for a cowl and the land
  float inverseMass = 0.0f;  // 1 / mass, and 0 for a massless chip
  Matrix3 inertiaWorld;
  Matrix3 inertiaBody;
  Matrix3 inverseInertiaWorld;
  Matrix3 inverseInertiaBody;  // zero for a massless chip
  Matrix4 worldMatrix;         // rotation × translation(position), the drawing transform
  float radius = 0.0f;         // bounding radius of the shape

  // Tree links.
  Chip* root = nullptr;  // top chip of the tree (the chip itself after construction)
  Chip* parent = nullptr;
  JointSlot* ownSlot = nullptr;  // the parent's slot that holds this chip
  std::int32_t childCount = 0;   // joint slots in use, 0 to 12

  // Per-step and per-tree values.
  Vector3 pushOut;          // penetration correction gathered in a sub-step
  Vector3 treeTranslation;  // on a root: translation applied to the tree at the next sub-step
  float treeRadius = 0.0f;  // largest |position - root position| + radius over the subtree
  float treeMass = 0.0f;    // on a root: total mass of the tree
  Vector3 treeCentre;       // mean position of the subtree's chips
  Vector3 centreOfMass;     // mass-weighted mean position of the subtree
  std::int32_t treeChipCount = 0;
  std::int32_t treeCowlCount = 0;
  std::int32_t substepContacts = 0;  // on a root: contacts found in the current sub-step
  float largestImpulse = 0.0f;       // on a root: largest contact impulse of the frame
  Vector3 externalImpulse;           // air and water impulse of the last sub-step
  ChipState state = ChipState::kInTree;
  float strength = 10000.0f;  // damage reserve against bullets; -1 once destroyed
  float armEnergy = 0.0f;
  float armEnergyMax = 250000.0f;
  float stressAverage = 0.0f;  // running average of the stress on the chip's own joint

  // Joint slots to the children.
  JointSlot joints[kMaxJoints];

  // Contacts and contact points.
  std::int32_t contactCount = 0;
  ContactEntry contacts[kMaxContacts];
  PointSet pointsAll;       // every contact point of the shape, turned by the creation angles
  PointSet pointsActive;    // points used against the land: attached set in the tree, all when loose
  PointSet pointsAttached;  // points kept while attached (the joined edge left out)
  Matrix4 shapeRotation;    // creation rotation, already applied to pointsAll and the body inertia

  // Model parameters.
  char name[kNameLength] = {};
  float power = 0.0f;          // current POWER: wheel torque, jet force or arm shot
  float filePower = 0.0f;      // POWER as a number in the model file
  float releasedPower = 0.0f;  // power at the moment of detaching
  std::int32_t hitLand = 0;    // hit counters of the frame
  std::int32_t hitObject = 0;
  std::int32_t hitChip = 0;
  std::int32_t hitBullet = 0;
  std::int32_t variant = 0;    // drawing variant
  std::int32_t direction = 0;  // side of the parent: S 0, W 1, N 2, E 3
  float option = 0.0f;
  float color = 16777215.0f;  // 0xRRGGBB held as a float
  float effect = 0.0f;
  float user2 = 0.0f;
  float user1 = 0.0f;

  // A chip at rest at the origin with identity rotation, the mass of its shape at density 1000.
  Chip(CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ);
  // Copies every field, pointers included; whoever copies fixes the links.
  Chip(const Chip&) = default;
  Chip& operator=(const Chip&) = default;

  bool IsCowl() const { return bodyKind == BodyKind::kCowl; }

  // Back to rest at the origin with identity rotation; recomputes the mass properties.
  void Reset();
  // Volume, mass, body inertia and their inverses, pointsAll and radius from shape, size, density.
  void SetupMass();
  // Derived matrices from rotation and position; empties the contact list.
  void UpdateMatrices();
  // inverseInertiaWorld := the body inverse inertia in world axes, inertiaWorld := its inverse.
  void UpdateWorldInertia();
  // rotation := Matrix4::FromMatrix3(m), inverseRotation := its transpose, then UpdateWorldInertia(),
  // all from m as it stands in registers (no matrix is read back from memory).
  void SetRotation(const Matrix3& m);
  // Tree mass, counts, centres and radius of the chip's subtree (used on roots).
  void UpdateTreeMass();
  void SavePositions();
  // Zeroes momenta and velocities over the subtree (impulse sums and previousVelocity stay).
  void StopTree();
  void SetRoot(Chip* newRoot);
  void TranslateTree(const Vector3& v);
  // Turns the subtree by m about pivot; momenta and velocities are not turned.
  void TransformTree(const Matrix3& m, const Vector3& pivot);
  // Gives the chip the orientation m and carries its subtree along, about pivot.
  void TransformTreeBy(const Matrix3& m, const Vector3& pivot);

  // Impulses and forces, in world axes unless stated; each adds to the frame's impulse sums.
  // J at a world point.
  void ApplyImpulse(const Vector3& impulse, const Vector3& point);
  // J at the arm r from the chip's position.
  void ApplyImpulseRel(const Vector3& impulse, const Vector3& arm);
  // F for the world's current dt, at a world point.
  void ApplyForce(const Vector3& force, const Vector3& point);
  void ApplyTorque(const Vector3& torque);
  // A torque given in the chip's body axes.
  void ApplyLocalTorque(const Vector3& torque);
  // The change of velocity at the arm r per unit impulse applied there (symmetric).
  Matrix3 ImpulseMatrix(const Vector3& arm) const;
  // Advances momenta to velocities and the pose by the world's dt, with the speed and spin caps.
  void Integrate();
  // The same by the given step (a step worker's share of a joint iteration).
  void Integrate(float step);

  // The air and water forces of one sub-step (splashes, buoyancy, drag, lift, spin damping) as one
  // impulse at the centre, also kept in externalImpulse; nothing while the Air regulation is off or
  // for a cowl.
  void ApplyAirAndWater();
  // The same, with a splash (which draws from the generator) handed to `effects`: a step worker's
  // outlet holds it for the calling thread.
  void ApplyAirAndWater(EffectOutlet& effects);

  // What UpdateTreeMass gathers over a subtree in one walk, parents before children: every sum and the
  // radius take the chips in the same order as four separate walks would.
  struct TreeSums {
    Vector3 positions;
    int chips = 0;
    int cowls = 0;
    Vector3 moments;
    float radius = 0.0f;
  };
  // Adds this chip and its subtree to the sums and their masses to their roots' treeMass.
  void SumSubtree(TreeSums& sums);

  // Contacts. Collide finds this chip's contacts with other (the land chip, or another chip or object)
  // and adds them to the contact lists of both; against the land it goes on into the children. A null
  // other, or the land while no land mesh is loaded, finds nothing.
  void Collide(Chip* other);
  // Turns this chip's contact list into impulses, dust and the push-out of the sub-step.
  void ResolveContacts();
  // The same, with the largest normal impulse kept in `largest` instead of the root's largestImpulse,
  // and the dust of the sliding contacts (which draws from the generator) handed to `effects`: a step
  // worker's outlet holds it for the calling thread.
  void ResolveContacts(float& largest, EffectOutlet& effects);
  // Adds a contact to the list. A full list keeps its deepest contacts: the new one takes the place of
  // the shallowest entry when it is deeper, and is dropped otherwise. The entry's impulse records stay.
  void AddContact(const Vector3& point, const Vector3& normal, float depth, Chip* other,
                  float surfaceFriction2, float surfaceFriction, float spinDamping);
};

static_assert(std::is_trivially_copyable_v<Chip>);

// The impulse operations of the joint and contact solvers, inline.
inline void Chip::ApplyImpulse(const Vector3& impulse, const Vector3& point) {
  ApplyImpulseRel(impulse, point - position);
}

inline void Chip::ApplyImpulseRel(const Vector3& impulse, const Vector3& arm) {
  const Vector3 turn = arm.Cross(impulse);
  momentum += impulse;
  angularMomentum += turn;
  impulseSum += impulse;
  angularImpulseSum += turn;
}

inline Matrix3 Chip::ImpulseMatrix(const Vector3& r) const {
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
