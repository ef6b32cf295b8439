// JointPlan: how the joint solve of one big tree is cut into branches that the step workers solve at
// the same time (joint_tree_shared.cpp tells why the results stay those of the walk on one thread),
// with its counts per chip, indexed by the chip's index in the world's chip table.
// JointWalk and WalkJointTree: the joint solver's walk, with where its draws come from and the plan
// whose branches it passes over.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/check.h"
#include "physics/draw_source.h"
#include "physics/world.h"

class JointPlan {
 public:
  // A branch solved ahead: its top chip and where its order draws start among the tree's.
  struct Branch {
    Chip* top;
    std::int32_t firstDraw;
  };

  // Counts the chips and order draws of every subtree of root's tree, unless the counts were made at
  // this stamp and joint break count (a root's counts stay good while neither changes).
  void CountTree(Chip& root, std::uint32_t stamp, std::uint32_t breaks);
  // The chips of the tree below chip (chip included), as last counted.
  std::int32_t TreeChips(const Chip& chip) const;

  // Plans root's tree (counted) for `threads` threads, children taken in the order the walk takes
  // them (jointOrderToggle): the tree's order draws made from the generator, the branches to solve
  // ahead (largest first), each marked for the walk to pass over, and the chips no branch holds.
  // False when there is no memory for it; nothing is drawn or marked then.
  bool Make(Chip& root, int threads, bool jointOrderToggle);
  const std::uint16_t* Draws() const { return draws_.data(); }
  const std::vector<Branch>& Branches() const { return branches_; }
  const std::vector<Chip*>& TopChips() const { return topChips_; }

  // The order draws of child's branch when it was solved ahead, and its mark is then cleared; -1 when
  // it was not.
  std::int32_t TakeSolvedAhead(const Chip& child);

 private:
  struct ChipCounts {
    std::int32_t subtreeChips = 0;
    std::int32_t subtreeDraws = 0;
    std::int32_t solvedAheadDraws = -1;  // 0 or more: the subtree was solved ahead, with these draws
    std::uint32_t countedStamp = 0;      // on a root: the stamp and break count its counts were made at
    std::uint32_t countedBreaks = 0;
  };
  ChipCounts& Of(const Chip& chip) {
    VANTOR_CHECK(static_cast<std::uint32_t>(chip.index) < static_cast<std::uint32_t>(World::kMaxChips));
    return chips_[static_cast<std::size_t>(chip.index)];
  }
  const ChipCounts& Of(const Chip& chip) const {
    VANTOR_CHECK(static_cast<std::uint32_t>(chip.index) < static_cast<std::uint32_t>(World::kMaxChips));
    return chips_[static_cast<std::size_t>(chip.index)];
  }
  void CountSubtrees(Chip& chip);
  void Plan(Chip& chip, std::int32_t firstDraw, std::int32_t largestBranch, bool jointOrderToggle);

  std::array<ChipCounts, World::kMaxChips> chips_;  // counts for every chip a world can hold
  std::vector<std::uint16_t> draws_;  // the order draws of the tree being solved, in order
  std::vector<Branch> branches_;
  std::vector<Chip*> topChips_;  // the chips of the tree being solved that no branch holds
};

// What a walk of the joint solver takes along.
struct JointWalk {
  DrawSource draws;                               // where its point pairs take their order draws
  JointPlan* plan = nullptr;                      // the plan whose branches were solved ahead, if any
  std::atomic<std::uint32_t>* breaks = nullptr;   // counts the joints that break, when given
};

// World::SolveJointTree on chip with the walk's draws, passing over the plan's branches (joints.cpp).
void WalkJointTree(World& world, Chip* chip, JointWalk& walk);
