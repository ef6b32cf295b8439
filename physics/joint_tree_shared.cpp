// The joint solve of a big tree shared among the step workers, with the serial solve's results bit for bit.
//
// SolveJointTree walks a tree children first, and each joint reads and writes only its two chips (for a
// cowl, the cowl's nearest ancestor with mass in its place). So the solves below one child of a chip
// touch no chip outside that child's branch, and branches that do not hold each other can be solved
// at the same time and in any order, as long as each chip meets its joints in the serial order: a
// branch whose top is not a cowl is such a branch. The only other thing the solves share is the
// random generator, one draw per point pair in the order of the walk; the tree's draws are therefore
// made up front, in that order, and each branch reads its own stretch of them.
//
// The plan cuts the tree into branches no larger than a share of it; the chips above them (and the
// small branches left with them) are solved afterwards on the calling thread by the serial walk,
// which passes over each branch solved ahead together with its draws. A joint that breaks in a branch
// has already been solved and drawn for, so the draws of the walk stay where the plan put them.
#include <algorithm>

#include "physics/joint_plan.h"
#include "physics/step_sharing.h"
#include "physics/step_workers.h"
#include "physics/world.h"

namespace {

// Trees with fewer chips are solved on the calling thread alone: sharing would cost more than it saves.
constexpr std::int32_t kSharedJointTreeMinimum = 96;
// Chips above the branches integrated in one round.
constexpr int kTopChipsRound = 16;

}  // namespace

void StepSharing::SolveRootTree(Chip& root) {
  World& world = world_;
  // The share of the sub-step that the step integrates by (dt is the sub-step while the joints solve).
  const float step = world.dt / static_cast<float>(g_JointIterations);
  const bool makeUp = makeUpIntegration_ && scratch_.Of(root).integrateLaterStamp == integrationStamp_;
  const auto solveAlone = [&] {
    if (makeUp) IntegrateDue(root, step);
    JointWalk walk = SerialWalk();
    WalkJointTree(world, &root, walk);
  };
  const bool big = world.chipCount >= kSharedJointTreeMinimum && root.childCount > 0;
  StepWorkers* workers = big ? Workers() : nullptr;
  if (workers == nullptr) return solveAlone();
  plan_.CountTree(root, treeCountStamp_, jointBreaks_.load(std::memory_order_relaxed));
  const std::int32_t treeChips = plan_.TreeChips(root);
  if (treeChips < kSharedJointTreeMinimum) return solveAlone();
  if (!plan_.Make(root, workers->Threads(), world.jointOrderToggle != 0)) return solveAlone();
  if (deferIntegration_) {
    // This tree's chips are integrated after this iteration's solves by its next solve, on the workers.
    scratch_.Of(root).integrateLaterStamp = integrationStamp_ + 1;
    chipsIntegrateLater_ += treeChips;
  }

  // Rounds: each branch (its chips integrated first when the last iteration's integration is still
  // due), then the chips above the branches in groups, integrated likewise before the walk below.
  const std::vector<JointPlan::Branch>& branches = plan_.Branches();
  const std::vector<Chip*>& topChips = plan_.TopChips();
  const int branchCount = static_cast<int>(branches.size());
  const int topRounds = makeUp ? (static_cast<int>(topChips.size()) + kTopChipsRound - 1) / kTopChipsRound : 0;
  auto round = [&](int, int r) {
    if (r < branchCount) {
      const JointPlan::Branch& branch = branches[static_cast<std::size_t>(r)];
      if (makeUp) IntegrateDue(*branch.top, step);
      JointWalk walk = SerialWalk();
      walk.draws = DrawSource(plan_.Draws() + branch.firstDraw);
      WalkJointTree(world, branch.top, walk);
      return;
    }
    const std::size_t begin = static_cast<std::size_t>(r - branchCount) * kTopChipsRound;
    const std::size_t end = std::min(topChips.size(), begin + kTopChipsRound);
    for (std::size_t n = begin; n < end; ++n) {
      Chip& chip = *topChips[n];
      ChipScratch& record = scratch_.Of(chip);
      if (record.integratedStamp == integrationStamp_) continue;
      chip.Integrate(step);
      record.integratedStamp = integrationStamp_;
    }
  };
  workers->Run(branchCount + topRounds, round);

  JointWalk walk = SerialWalk();
  walk.draws = DrawSource(plan_.Draws());
  walk.plan = &plan_;
  WalkJointTree(world, &root, walk);
}
