// EffectOutlet: where the contact resolution and the air and water forces leave the effects that draw
// from the shared generator: the dust of a sliding contact and a splash at the water surface. Their
// draws must come in the step's order, so a phase that runs on the step workers cannot make them
// itself: it leaves them in an outlet that holds them (StepScratch), and the calling thread hands them
// on in the step's order afterwards. The serial step's outlet, EmitEffects, makes each one at once.
#pragma once

#include <cstdint>

#include "base/vector3.h"

struct Chip;
struct EffectPools;

// What the dust of one sliding contact is made from.
struct SlidingDust {
  float measure;        // how hard the contact slides
  float normalImpulse;  // the normal impulse's measure (positive while pressing)
  Vector3 tangent;      // the sliding direction
};

class EffectOutlet {
 public:
  // Entry `contact` of chip's contact list slides: it may shed dust.
  virtual void Dust(const Chip& chip, int contact, const SlidingDust& dust) = 0;
  // Chip's centre is in the band about the water surface: it may splash.
  virtual void Splash(const Chip& chip) = 0;

 protected:
  ~EffectOutlet() = default;
};

// Makes each effect at once into the pools it is given: the dust (chip_resolve_contacts.cpp) and the
// splash (chip_air_water.cpp), drawing from the generator.
class EmitEffects final : public EffectOutlet {
 public:
  explicit EmitEffects(EffectPools& pools) : pools_(pools) {}
  void Dust(const Chip& chip, int contact, const SlidingDust& dust) override;
  void Splash(const Chip& chip) override;

 private:
  EffectPools& pools_;
};

// Hands `out` the dust of chip's sliding contacts in `contacts` (bit k: entry k), in entry order, as
// the contact resolution found it: what it is made from does not change during the resolution of the
// sub-step (chip_resolve_contacts.cpp).
void RedoSlidingDust(const Chip& chip, std::uint64_t contacts, EffectOutlet& out);
