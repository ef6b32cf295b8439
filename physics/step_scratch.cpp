// The step workers' records per chip.
#include "physics/step_scratch.h"

#include "physics/world.h"

// slidContacts holds one bit per contact entry, so a shift by the entry index must stay below 64.
static_assert(Chip::kMaxContacts <= 64, "slidContacts has a bit per contact entry");

// The dust record itself is discarded. Only the contact's bit is kept, and RedoSlidingDust
// rebuilds the dust for that contact at release.
void StepScratch::Dust(const Chip& chip, int contact, const SlidingDust&) {
  Of(chip).slidContacts |= std::uint64_t{1} << contact;
}

void StepScratch::Splash(const Chip& chip) { Of(chip).splash = 1; }

void StepScratch::ReleaseEffects(const Chip& chip, EffectOutlet& out) {
  // Each flag is cleared before it is handed on, so a second release sends nothing again.
  ChipScratch& record = Of(chip);
  if (record.splash != 0) {
    record.splash = 0;
    out.Splash(chip);
  }
  if (record.slidContacts != 0) {
    const std::uint64_t contacts = record.slidContacts;
    record.slidContacts = 0;
    RedoSlidingDust(chip, contacts, out);
  }
}
