// The plan of a shared joint solve: subtree counts, branches and the chips above them.
#include "physics/joint_plan.h"

#include <algorithm>
#include <new>

#include "base/random.h"
#include "physics/world.h"

namespace {

// Branches of fewer chips than this are left to the walk on the calling thread.
constexpr std::int32_t kSmallestBranch = 2;
// Branches are cut no larger than the tree's chips over this many per thread, for balance.
constexpr std::int32_t kBranchesPerThread = 2;

bool DrawsForOrder(JointKind kind) { return kind == JointKind::kAxle || kind == JointKind::kHinge; }

void AddSubtree(Chip& chip, std::vector<Chip*>& list) {
  list.push_back(&chip);
  for (int k = 0; k < chip.childCount; ++k)
    if (chip.joints[k].child != nullptr) AddSubtree(*chip.joints[k].child, list);
}

}  // namespace

std::int32_t JointPlan::TreeChips(const Chip& chip) const { return Of(chip).subtreeChips; }

void JointPlan::CountSubtrees(Chip& chip) {
  std::int32_t chips = 1;
  std::int32_t draws = 0;
  for (int k = 0; k < chip.childCount; ++k) {
    const JointSlot& slot = chip.joints[k];
    if (slot.child == nullptr) continue;
    CountSubtrees(*slot.child);
    const ChipCounts& child = Of(*slot.child);
    chips += child.subtreeChips;
    draws += child.subtreeDraws + (DrawsForOrder(slot.kind) ? 1 : 0);
  }
  ChipCounts& counts = Of(chip);
  counts.subtreeChips = chips;
  counts.subtreeDraws = draws;
}

void JointPlan::CountTree(Chip& root, std::uint32_t stamp, std::uint32_t breaks) {
  ChipCounts& counts = Of(root);
  if (counts.countedStamp == stamp && counts.countedBreaks == breaks) return;
  CountSubtrees(root);
  counts.countedStamp = stamp;
  counts.countedBreaks = breaks;
}

// Walks the slots below chip in the order the joint walk takes them, firstDraw being the place of the
// walk's next draw, and lists the branches to solve ahead and the chips that no branch holds.
void JointPlan::Plan(Chip& chip, std::int32_t firstDraw, std::int32_t largestBranch, bool jointOrderToggle) {
  topChips_.push_back(&chip);
  std::int32_t draw = firstDraw;
  for (int i = 0; i < chip.childCount; ++i) {
    const int k = jointOrderToggle ? i : chip.childCount - 1 - i;
    const JointSlot& slot = chip.joints[k];
    Chip* child = slot.child;
    if (child == nullptr) continue;
    ChipCounts& counts = Of(*child);
    if (counts.subtreeChips > largestBranch || child->IsCowl()) {
      Plan(*child, draw, largestBranch, jointOrderToggle);
    } else if (counts.subtreeChips >= kSmallestBranch) {
      branches_.push_back({child, draw});
      counts.solvedAheadDraws = counts.subtreeDraws;
    } else {
      AddSubtree(*child, topChips_);
    }
    draw += counts.subtreeDraws + (DrawsForOrder(slot.kind) ? 1 : 0);
  }
}

bool JointPlan::Make(Chip& root, int threads, bool jointOrderToggle) {
  const ChipCounts& counts = Of(root);
  const auto drawCount = static_cast<std::size_t>(counts.subtreeDraws);
  try {
    draws_.resize(drawCount);
    branches_.clear();
    branches_.reserve(static_cast<std::size_t>(counts.subtreeChips));
    topChips_.clear();
    topChips_.reserve(static_cast<std::size_t>(counts.subtreeChips));
  } catch (const std::bad_alloc&) {
    return false;
  }
  RandFill(draws_.data(), drawCount);

  const std::int32_t largestBranch = counts.subtreeChips / (threads * kBranchesPerThread);
  Plan(root, 0, largestBranch < kSmallestBranch ? kSmallestBranch : largestBranch, jointOrderToggle);
  // The largest first, so that the threads end together; the order changes no result.
  std::sort(branches_.begin(), branches_.end(), [this](const Branch& a, const Branch& b) {
    return Of(*a.top).subtreeChips > Of(*b.top).subtreeChips;
  });
  return true;
}

std::int32_t JointPlan::TakeSolvedAhead(const Chip& child) {
  ChipCounts& counts = Of(child);
  const std::int32_t draws = counts.solvedAheadDraws;
  if (draws >= 0) counts.solvedAheadDraws = -1;
  return draws;
}
