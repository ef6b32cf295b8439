// World: everything the physics simulates. The tables of model chips and loose objects with their
// saved copies, the land collision mesh and its land chip, gravity and the time step, and what else its
// step reads: the effect pools, the regulation and the wind. It owns every chip in its tables and frees
// them; chips are never removed one by one. Its plain state is a WorldState, which Reset puts back as a
// new world has it.
// Methods by file: tables, adding, detaching and posing chips in world.cpp; joints and their solvers in
// joints.cpp; drift correction in joint_drift.cpp; the land chip in world_land.cpp; Step in world_step.cpp.
// The loops of the step that the step workers share, and what the sharing keeps, are in StepSharing
// (step_sharing.h).
#pragma once

#include <cstdint>
#include <memory>

#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "physics/regulation.h"
#include "base/vector3.h"

class LandMesh;
class StepSharing;

// Constants of the physics, never changed at run time.
inline constexpr int g_FramesPerSecond = 30;
inline constexpr int g_Substeps = 10;         // sub-steps per frame
inline constexpr int g_JointIterations = 8;   // joint iterations per sub-step

// Whether the step shares a frame among its threads (while stepThreads is above 1): kWhenFaster while
// sharing measures faster than stepping alone (physics/step_thread_choice.h), kAlways and kNever
// whatever the timings. Every way gives the same results bit for bit.
enum class FrameSharing : std::uint8_t { kWhenFaster, kAlways, kNever };

// The values of a world, as a new one has them: its tables (empty), settings and flags, and the effect
// pools, regulation and wind that its step reads and writes.
struct WorldState {
  static constexpr int kMaxChips = 512;
  static constexpr int kMaxObjects = 20;

  WorldState(float frameTime, int substeps);

  float frameTime;     // seconds per frame
  std::int32_t substeps;
  float dt;            // the step forces and integration use now (sub-step, or its share per iteration)
  Vector3 gravity{0.0f, -9.807f, 0.0f};  // m/s²
  std::uint8_t jointOrderToggle = 0;     // flips every sub-step; the order joint slots are solved in
  std::uint8_t paused = 0;               // owned by the scenario's pause and play; the step does nothing
  std::uint8_t stopped = 0;              // owned by the network dialog's Pause; the step does nothing
  // Set by the step during a sub-step's joint iterations but the last: Chip::Integrate leaves the
  // drawing transform to the last one (nothing reads it in between).
  std::uint8_t drawingTransformLater = 0;
  std::int32_t frameCounter = 0;         // frames since the coarse land gathering; <= 0 forces it
  float breakFactor = 0.3f;              // break threshold = (parent + child density) × breakFactor
  std::uint8_t breakable = 0;            // owned by the frame update; joints break only while set
  std::int32_t chipCount = 0;
  Chip* chips[kMaxChips] = {};           // creation order; the slot is the chip number in scripts
  Chip* savedChips[kMaxChips] = {};      // snapshot taken when recording starts
  std::int32_t order[kMaxChips];         // permutation of chip numbers the step visits chips in
  std::int32_t objectCount = 0;
  Chip* objects[kMaxObjects] = {};
  Chip* savedObjects[kMaxObjects] = {};
  LandMesh* landMesh = nullptr;
  Chip* landChip = nullptr;
  // Bullets, smoke, dust and splashes: the step moves them and adds to them, the drawing reads them.
  EffectPools pools;
  Regulation regulation;                 // which influences the step applies
  Vector3 wind;                          // m/s in world axes; the air forces blow against it
  // Threads the step may use: above 1 it shares its independent loops with stepThreads - 1 helper
  // threads, 1 runs them all on the calling thread. Every count gives the same results bit for bit.
  std::int32_t stepThreads = DefaultStepThreads();
  FrameSharing frameSharing = FrameSharing::kWhenFaster;

  // The cores the process may run on, at most kMaxStepThreads: beyond four the serial part of the
  // step and the hand-overs leave a thread little to do.
  static std::int32_t DefaultStepThreads();
  static constexpr std::int32_t kMaxStepThreads = 4;
};

class World : public WorldState {
 public:
  static constexpr int kMaxJointsPerChip = Chip::kMaxJoints;

  World(float frameTime, int substeps);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Frees everything (as Release) and brings every value back to how a new world made with the same
  // frame time and sub-steps has it. The step's helper threads stay.
  void Reset();

  // frameTime := t and dt := t / substeps (the frame limit switched on or off).
  void SetFrameTime(float t);

  // A new model chip at the end of the chip table, turned by the creation angles (degrees);
  // null when the table is full or memory runs out, and then nothing changes.
  Chip* AddChip(CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ, float angleX,
                float angleY, float angleZ);
  // A new loose object (ball) at (0, 5, 0) with density 1000 × densityFactor; null when full.
  Chip* AddObject(CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ,
                  float densityFactor, float angleX, float angleY, float angleZ);
  // Replaces the land: a new empty land mesh and a new fixed land chip. The previous mesh and land
  // chip are freed here, so the caller must not free them itself. Null when memory runs out, with no
  // land left.
  LandMesh* CreateLand(std::int32_t vertexCount, std::int32_t triangleCount);
  // Frees the land mesh and the land chip; every land query then answers with its sentinel.
  void ReleaseLand();

  // Free the chip tables (the saved copies too) and reset order to the identity.
  void FreeChips();
  void FreeObjects();
  // Frees everything: chips, objects, the land mesh and the land chip.
  void Release();

  // Takes a chip with its subtree out of its parent's tree; the slot keeps it as detachedChild. The
  // caller sets the chip's state. A null chip or a root: nothing.
  void Detach(Chip* chip);
  // Gives an existing chip a new shape, size and creation angles.
  void InitChip(Chip* chip, CollisionShape shape, bool fixed, float sizeX, float sizeY, float sizeZ,
                float angleX, float angleY, float angleZ);
  // Brings the tree below chip to rest, re-attaches detached children and poses every child from its
  // joint angle. The root keeps its own position and rotation.
  void InitChipTree(Chip* chip, Chip* root);

  // Joints to a child (the child must have no parent; the parent at most 12 slots in use). They
  // return the filled slot, or null and change nothing. A zero axis is refused too, and so is a
  // child that is the top of the parent's own tree.
  JointSlot* ConnectAxle(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                         const Vector3& axis, float brake);
  JointSlot* ConnectHinge(Chip* parent, const Vector3& anchorParent, Chip* child,
                          const Vector3& anchorChild, const Vector3& axis, float angle, float spring,
                          float damper);
  JointSlot* ConnectFixed(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                          const Vector3& axis, float angle);

  // The joint solvers; each returns the magnitude of the impulses it applied (its stress).
  float SolvePointJoint(Chip* a, const Vector3& anchorA, Chip* b, const Vector3& anchorB);
  float SolveAxleJoint(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                       const Vector3& axis, float brake);
  float SolveHingeJoint(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                        const Vector3& axis, float angle, float spring, float damper);
  void SolveFixedJoint(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                       const Vector3& axis, float angle);
  // Solves every joint below chip, children first; averages the stress and breaks overloaded joints
  // while the world is breakable.
  void SolveJointTree(Chip* chip);
  // Turns and moves every child below chip back toward its joint by the joint's damper share, parents
  // before children, and breaks joints that drifted too far. Trees under 800 kg are left alone.
  // With a hand-off, a child it takes is corrected but the walk does not go on below it: the caller
  // corrects that subtree later (CorrectJointDrift on the child, no hand-off).
  class DriftHandOff {
   public:
    virtual ~DriftHandOff() = default;
    // Whether the caller takes the subtree below child, which has just been corrected.
    virtual bool Take(Chip& child) = 0;
  };
  void CorrectJointDrift(Chip* chip, DriftHandOff* handOff = nullptr);

  // Advances the world by one frame: bullets, the effect pools, the land candidate lists, then the
  // sub-steps. Every random number is drawn in a fixed order, so a run replays from its seed. While
  // noModelAir is set the model chips get no air or water forces (objects still do). A paused or
  // stopped world only refreshes dt.
  void Step(bool noModelAir);

  // Frames stepped so far that were shared among the step's threads (the benchmark reports it).
  std::int64_t FramesShared() const;

 private:
  float startFrameTime_;
  std::int32_t startSubsteps_;
  // The step's loops that the step workers share, with everything the sharing keeps between steps.
  std::unique_ptr<StepSharing> sharing_;

  JointSlot* Connect(JointKind kind, Chip* parent, const Vector3& anchorParent, Chip* child,
                     const Vector3& anchorChild, const Vector3& axis, float angle);
  void BreakDriftedJoint(Chip* child);
};

// The reference vectors of a hinge with this axis (unit, in the parent's frame) and angle (degrees).
HingeReference MakeHingeReference(const Vector3& axis, float angle);

// The one world of the program: frame time 1/30 s, 10 sub-steps.
extern World g_World;

// Zeroes momenta, velocities and the frame's impulse sums of every model chip (not the objects).
void StopAllChips(World& world);
