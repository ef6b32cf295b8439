// StepSharing: the world step's loops that the step workers share, and everything the sharing keeps
// between them: the workers, the records per chip, the plan of the shared joint solve and the stamps
// of its integration. The world holds one and calls it for each such loop; below the sizes where
// sharing pays, or with one thread, each loop runs on the calling thread in the step's order. Every
// thread count gives the same results bit for bit.
// Methods by file: the loops over the chips in step_sharing.cpp, the joint solve of a root's tree in
// joint_tree_shared.cpp, a tree's move and drift correction in tree_prepare_shared.cpp, the walk of a
// tree against the land in chip_collide.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/joint_plan.h"
#include "physics/step_scratch.h"
#include "physics/step_thread_choice.h"

struct Chip;
class StepWorkers;
class World;

class StepSharing {
 public:
  explicit StepSharing(World& world);
  ~StepSharing();
  StepSharing(const StepSharing&) = delete;
  StepSharing& operator=(const StepSharing&) = delete;

  // Around each frame the step makes: whether the frame is shared (World::frameSharing), and the
  // frame's time for the choice.
  void BeginFrame();
  void EndFrame();
  // Frames begun shared with stepThreads above 1.
  std::int64_t FramesShared() const { return framesShared_; }

  // Chip::Collide(land) on top and the tree below it, with the land searches of a big tree's boxes
  // shared among the workers: the same contacts and counts.
  void CollideTreeWithLand(Chip& top, Chip* land);
  // Every model chip's air and water forces (but the fixed chips'), in the step's order, the
  // splashes made afterwards in that order.
  void ApplyChipAirAndWater();
  // Every model chip's contact resolution, in the step's order, the roots' largest impulses and the
  // dust completed afterwards in that order.
  void ResolveChipContacts();

  // A tree's preparation for a sub-step: the push-out gathered last sub-step moves it, its joints'
  // drift is corrected and its mass, centres and radius are refreshed; for a big tree the moving and
  // the drift correction of its branches run on the workers.
  void PrepareTree(Chip& root);

  // Before the joint solves of each iteration of a sub-step (0 first).
  void BeginJointIteration(int iteration);
  // World::SolveJointTree on a root, with the branches of a big tree solved on the workers at the same
  // time. The chips of a tree shared so are integrated by its next solve, on the workers, unless this
  // is the sub-step's last iteration.
  void SolveRootTree(Chip& root);
  // The integration that follows the joint solves of an iteration (the world's dt is then the
  // iteration's share of the sub-step): every model chip but those of the trees whose next solve
  // makes it up.
  void IntegrateChips();

  // The walk of World::SolveJointTree: draws from the generator, no plan, joint breaks counted.
  JointWalk SerialWalk();

 private:
  // The helpers, made when first asked for (again when the world's stepThreads changed); null while
  // stepThreads is below 2, in a frame not shared, or when no thread can be started (the step then
  // runs every loop itself).
  StepWorkers* Workers();
  // Workers() with a land search scratch for each; null when there is no memory for them.
  StepWorkers* LandSearchWorkers();
  // Integrates the chips of the subtree below chip (chip included) that still miss the integration
  // due now, by step.
  void IntegrateDue(Chip& chip, float step);

  // Lists the branches of a big tree whose drift correction can run on the workers (at most `largest`
  // chips each, by the last count) and the chips above them.
  void PlanDriftBranches(Chip& chip, std::int32_t largest);

  World& world_;
  std::unique_ptr<StepWorkers> workers_;
  // Whether the current frame is shared; the choice, for the thread count it was made with, and
  // whether the current frame is timed for it.
  bool shareFrame_ = true;
  StepThreadChoice choice_;
  std::int32_t choiceThreads_ = 0;
  bool timeFrame_ = false;
  std::int64_t framesShared_ = 0;
  std::chrono::steady_clock::time_point frameStart_;
  // The plan of the tree being prepared: its branches (each entry's top, whether the drift walk above
  // reached it) and the chips above them; a branch top's scratch record holds driftStamp_.
  std::vector<Chip*> driftTops_;
  std::vector<Chip*> driftBranches_;
  std::vector<std::uint8_t> driftReached_;
  std::uint32_t driftStamp_ = 0;
  StepScratch scratch_;
  JointPlan plan_;
  // The integration due now: it moves on after the joint solves of every iteration. While
  // makeUpIntegration_ is set (every iteration but a sub-step's first), a tree whose
  // integrateLaterStamp is the due stamp has its chips integrated before it is solved; while
  // deferIntegration_ is set (every iteration but a sub-step's last), a tree shared out leaves its
  // chips' integration to its next solve.
  std::uint32_t integrationStamp_ = 1;
  bool makeUpIntegration_ = false;
  bool deferIntegration_ = false;
  std::int32_t chipsIntegrateLater_ = 0;  // chips of the trees shared out in the current iteration
  std::uint32_t breaksBeforeSolves_ = 0;  // jointBreaks_ when the current iteration's solves began
  // A root's subtree counts stay good while neither changes: the stamp moves before the joint
  // iterations of every sub-step (anything may have changed the trees until then), the count with
  // every joint that breaks in them.
  std::uint32_t treeCountStamp_ = 1;
  std::atomic<std::uint32_t> jointBreaks_{0};
};
