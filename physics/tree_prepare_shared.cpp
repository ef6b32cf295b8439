// A big tree's preparation for a sub-step shared among the step workers, with the serial results bit
// for bit.
//
// Moving a tree by its push-out changes each chip alone, so any chips may move at the same time. The
// drift correction walks the tree parents first, and the correction of a joint reads and writes only
// its two chips (a break detaches the child's subtree, which only the child's branch holds). So once
// the walk above a branch has corrected the branch's top, the branch can be corrected on its own, at
// the same time as the others: the walk on the calling thread corrects the chips above the branches
// and hands over each branch it reaches; a branch it does not reach (a joint above it broke) is only
// moved, as it is in the serial step. The mass, centres and radius are sums in the walk's order and
// stay on the calling thread.
#include <algorithm>
#include <new>

#include "physics/joint_plan.h"
#include "physics/step_sharing.h"
#include "physics/step_workers.h"
#include "physics/world.h"

namespace {

// Trees with fewer chips are prepared on the calling thread alone: sharing would cost more than it saves.
constexpr std::int32_t kSharedPreparationMinimum = 96;
// Branches are cut no larger than the tree's chips over this many per thread, for balance.
constexpr std::int32_t kBranchesPerThread = 2;

// The push-out's move of one chip, as Chip::TranslateTree makes it for each chip of the tree.
void MoveChip(Chip& chip, const Vector3& v) {
  chip.position += v;
  chip.worldMatrix = chip.rotation.Translate(chip.position);
}

}  // namespace

void StepSharing::PlanDriftBranches(Chip& chip, std::int32_t largest) {
  driftTops_.push_back(&chip);
  for (int k = 0; k < chip.childCount; ++k) {
    Chip* child = chip.joints[k].child;
    if (child == nullptr) continue;
    if (plan_.TreeChips(*child) > largest) {
      PlanDriftBranches(*child, largest);
    } else {
      driftBranches_.push_back(child);
    }
  }
}

void StepSharing::PrepareTree(Chip& root) {
  World& world = world_;
  const Vector3 translation = root.treeTranslation;
  const bool big = world.chipCount >= kSharedPreparationMinimum && root.treeChipCount >= kSharedPreparationMinimum &&
                   root.childCount > 0;
  StepWorkers* workers = big ? Workers() : nullptr;
  if (workers != nullptr) {
    // Room for every chip a tree can hold, so that the plan below never allocates.
    try {
      driftTops_.reserve(World::kMaxChips);
      driftBranches_.reserve(World::kMaxChips);
      driftReached_.reserve(World::kMaxChips);
    } catch (const std::bad_alloc&) {
      workers = nullptr;  // no memory for the plan: the tree is prepared here
    }
  }
  if (workers == nullptr) {
    root.TranslateTree(translation);
    world.CorrectJointDrift(&root);
    root.UpdateTreeMass();
    return;
  }

  // The counts only balance the branches: stale ones (the tree may have changed since they were made)
  // change no result.
  plan_.CountTree(root, treeCountStamp_, jointBreaks_.load(std::memory_order_relaxed));
  driftTops_.clear();
  driftBranches_.clear();
  const std::int32_t largest = std::max(plan_.TreeChips(root) / (workers->Threads() * kBranchesPerThread), 1);
  PlanDriftBranches(root, largest);
  // The largest first, so that the threads end together; the order changes no result.
  std::stable_sort(driftBranches_.begin(), driftBranches_.end(),
                   [this](const Chip* a, const Chip* b) { return plan_.TreeChips(*a) > plan_.TreeChips(*b); });
  driftStamp_ += 1;
  driftReached_.assign(driftBranches_.size(), 0);
  for (std::size_t i = 0; i < driftBranches_.size(); ++i) {
    ChipScratch& record = scratch_.Of(*driftBranches_[i]);
    record.driftStamp = driftStamp_;
    record.driftBranch = static_cast<std::int32_t>(i);
  }

  // The chips the walk below touches are moved first, the rest of each branch on the workers.
  for (Chip* chip : driftTops_) MoveChip(*chip, translation);
  for (Chip* top : driftBranches_) MoveChip(*top, translation);
  // The walk stops at the top of each branch and marks it reached.
  class TakeBranches final : public World::DriftHandOff {
   public:
    explicit TakeBranches(StepSharing& sharing) : sharing_(sharing) {}
    bool Take(Chip& child) override {
      const ChipScratch& record = sharing_.scratch_.Of(child);
      if (record.driftStamp != sharing_.driftStamp_) return false;
      sharing_.driftReached_[static_cast<std::size_t>(record.driftBranch)] = 1;
      return true;
    }

   private:
    StepSharing& sharing_;
  };
  TakeBranches handOff(*this);
  world.CorrectJointDrift(&root, &handOff);

  auto round = [&](int, int r) {
    Chip& top = *driftBranches_[static_cast<std::size_t>(r)];
    for (int k = 0; k < top.childCount; ++k)
      if (top.joints[k].child != nullptr) top.joints[k].child->TranslateTree(translation);
    if (driftReached_[static_cast<std::size_t>(r)] != 0) world.CorrectJointDrift(&top);
  };
  workers->Run(static_cast<int>(driftBranches_.size()), round);
  root.UpdateTreeMass();
}
