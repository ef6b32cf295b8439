// StepScratch: what the loops of the world step that run on the step workers keep per chip, indexed by
// the chip's index in the world's chip table: the integration stamps of the shared joint solve, and
// what the contact resolution and the air forces leave for the calling thread (the largest contact
// impulse and the effects that draw from the generator). A worker writes only the records of the chips
// it was handed, so the records need no lock.
#pragma once

#include <array>
#include <cstdint>

#include "base/check.h"
#include "physics/effect_outlet.h"
#include "physics/world.h"

struct ChipScratch {
  // The joint iteration whose integration the chip has had, and on a root, the iteration whose
  // integration its tree's solve makes up at the next iteration (joint_tree_shared.cpp).
  std::uint32_t integratedStamp = 0;
  std::uint32_t integrateLaterStamp = 0;
  // On the top of a branch whose drift correction is shared out: the preparation's stamp and the
  // branch's place in its list (tree_prepare_shared.cpp).
  std::uint32_t driftStamp = 0;
  std::int32_t driftBranch = 0;
  // The largest normal impulse of the chip's contacts, for its root's largestImpulse; 0 while none.
  float largestImpulse = 0.0f;
  std::uint8_t splash = 0;          // a splash waits
  std::uint64_t slidContacts = 0;   // contacts (bit k: entry k) whose dust waits
};

// As an outlet, it keeps each effect in its chip's record until ReleaseEffects.
class StepScratch final : public EffectOutlet {
 public:
  ChipScratch& Of(const Chip& chip) {
    VANTOR_CHECK(static_cast<std::uint32_t>(chip.index) < static_cast<std::uint32_t>(World::kMaxChips));
    return chips_[static_cast<std::size_t>(chip.index)];
  }

  void Dust(const Chip& chip, int contact, const SlidingDust& dust) override;
  void Splash(const Chip& chip) override;
  // Hands the effects kept for chip to `out` (its splash, then its dust in entry order) and forgets them.
  void ReleaseEffects(const Chip& chip, EffectOutlet& out);

 private:
  std::array<ChipScratch, World::kMaxChips> chips_;  // a record for every chip a world can hold
};
