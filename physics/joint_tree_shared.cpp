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
#include <new>

#include "base/random.h"
#include "physics/draw_source.h"
#include "physics/step_workers.h"
#include "physics/world.h"

namespace {

// Trees with fewer chips are solved on the calling thread alone: sharing would cost more than it saves.
constexpr std::int32_t kSharedJointTreeMinimum = 96;
// Branches are cut no larger than the tree's chips over this many per thread (for balance), but
// branches of fewer chips than kSmallestTask are left to the serial walk.
constexpr std::int32_t kTasksPerThread = 2;
constexpr std::int32_t kSmallestTask = 2;
// Chips above the branches integrated in one round.
constexpr int kTopChipsRound = 16;

bool DrawsForOrder(JointKind kind) { return kind == JointKind::kAxle || kind == JointKind::kHinge; }

// Counts the chips and the order draws of every subtree below chip (chip included).
void CountSubtrees(Chip& chip) {
  std::int32_t chips = 1;
  std::int32_t draws = 0;
  for (int k = 0; k < chip.childCount; ++k) {
    const JointSlot& slot = chip.joints[k];
    if (slot.child == nullptr) continue;
    CountSubtrees(*slot.child);
    chips += slot.child->subtreeChips;
    draws += slot.child->subtreeDraws + (DrawsForOrder(slot.kind) ? 1 : 0);
  }
  chip.subtreeChips = chips;
  chip.subtreeDraws = draws;
}

void AddSubtree(Chip& chip, std::vector<Chip*>& list) {
  list.push_back(&chip);
  for (int k = 0; k < chip.childCount; ++k)
    if (chip.joints[k].child != nullptr) AddSubtree(*chip.joints[k].child, list);
}

}  // namespace

// Walks the slots below chip in the order SolveJointTree takes them, firstDraw being the place of the
// walk's next draw, and lists the branches to solve ahead and the chips that no branch holds.
void World::PlanJointTasks(Chip* chip, std::int32_t firstDraw, std::int32_t largestTask) {
  topChips_.push_back(chip);
  std::int32_t draw = firstDraw;
  for (int i = 0; i < chip->childCount; ++i) {
    const int k = jointOrderToggle ? i : chip->childCount - 1 - i;
    const JointSlot& slot = chip->joints[k];
    Chip* child = slot.child;
    if (child == nullptr) continue;
    if (child->subtreeChips > largestTask || child->IsCowl()) {
      PlanJointTasks(child, draw, largestTask);
    } else if (child->subtreeChips >= kSmallestTask) {
      jointTasks_.push_back({child, draw});
      child->solvedAheadDraws = child->subtreeDraws;
    } else {
      AddSubtree(*child, topChips_);
    }
    draw += child->subtreeDraws + (DrawsForOrder(slot.kind) ? 1 : 0);
  }
}

void World::IntegrateDue(Chip& chip, float step) {
  if (chip.integratedStamp != integrationStamp_) {
    chip.Integrate(step);
    chip.integratedStamp = integrationStamp_;
  }
  for (int k = 0; k < chip.childCount; ++k)
    if (chip.joints[k].child != nullptr) IntegrateDue(*chip.joints[k].child, step);
}

void World::SolveRootTree(Chip* root) {
  // The share of the sub-step that Step integrates by (dt is the sub-step while the joints solve).
  const float step = dt / static_cast<float>(g_JointIterations);
  const bool makeUp = makeUpIntegration_ && root->integrateLaterStamp == integrationStamp_;
  const auto solveAlone = [&] {
    if (makeUp) IntegrateDue(*root, step);
    SolveJointTree(root);
  };
  const bool big = chipCount >= kSharedJointTreeMinimum && root->childCount > 0;
  StepWorkers* workers = big ? SharedLoopWorkers() : nullptr;
  if (workers == nullptr) return solveAlone();
  const std::uint32_t breaks = jointBreaks_.load(std::memory_order_relaxed);
  if (root->countedStamp != treeCountStamp_ || root->countedBreaks != breaks) {
    CountSubtrees(*root);
    root->countedStamp = treeCountStamp_;
    root->countedBreaks = breaks;
  }
  if (root->subtreeChips < kSharedJointTreeMinimum) return solveAlone();
  const auto drawCount = static_cast<std::size_t>(root->subtreeDraws);
  try {
    pairDraws_.resize(drawCount);
    jointTasks_.clear();
    jointTasks_.reserve(static_cast<std::size_t>(root->subtreeChips));
    topChips_.clear();
    topChips_.reserve(static_cast<std::size_t>(root->subtreeChips));
  } catch (const std::bad_alloc&) {
    return solveAlone();
  }
  RandFill(pairDraws_.data(), drawCount);

  const std::int32_t largestTask = root->subtreeChips / (workers->Threads() * kTasksPerThread);
  PlanJointTasks(root, 0, largestTask < kSmallestTask ? kSmallestTask : largestTask);
  // The largest first, so that the threads end together; the order changes no result.
  std::sort(jointTasks_.begin(), jointTasks_.end(), [](const JointTask& a, const JointTask& b) {
    return a.top->subtreeChips > b.top->subtreeChips;
  });
  // This tree's chips are integrated after this iteration's solves by its next solve, on the workers.
  root->integrateLaterStamp = integrationStamp_ + 1;
  chipsIntegrateLater_ += root->subtreeChips;

  // Rounds: each branch (its chips integrated first when the last iteration's integration is still
  // due), then the chips above the branches in groups, integrated likewise before the walk below.
  const std::uint16_t* draws = pairDraws_.data();
  const int branches = static_cast<int>(jointTasks_.size());
  const int topRounds = makeUp ? (static_cast<int>(topChips_.size()) + kTopChipsRound - 1) / kTopChipsRound : 0;
  auto round = [this, draws, branches, makeUp, step](int, int r) {
    if (r < branches) {
      const JointTask& t = jointTasks_[static_cast<std::size_t>(r)];
      if (makeUp) IntegrateDue(*t.top, step);
      DrawSource branchDraws(draws + t.firstDraw);
      SolveJointTree(t.top, branchDraws);
      return;
    }
    const std::size_t begin = static_cast<std::size_t>(r - branches) * kTopChipsRound;
    const std::size_t end = std::min(topChips_.size(), begin + kTopChipsRound);
    for (std::size_t n = begin; n < end; ++n) {
      Chip& chip = *topChips_[n];
      if (chip.integratedStamp == integrationStamp_) continue;
      chip.Integrate(step);
      chip.integratedStamp = integrationStamp_;
    }
  };
  workers->Run(branches + topRounds, round);

  DrawSource rootDraws(draws);
  SolveJointTree(root, rootDraws);
}
