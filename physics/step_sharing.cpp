// The step's loops over the model chips, shared among the step workers for big models.
#include "physics/step_sharing.h"

#include <algorithm>
#include <exception>
#include <new>

#include "physics/effect_outlet.h"
#include "physics/land_mesh.h"
#include "physics/step_workers.h"
#include "physics/world.h"

namespace {

// Model chips fewer than this integrate, resolve their contacts and meet the air on one thread:
// sharing would cost more than it saves.
constexpr int kSharedChipLoopMinimum = 128;
// Chips in one round of those loops when shared.
constexpr int kSharedRound = 32;

// Runs perChip(n) for every place n of the step's order, in rounds shared among the workers.
template <typename PerChip>
void RunOverOrder(StepWorkers& workers, int chipCount, const PerChip& perChip) {
  auto round = [chipCount, &perChip](int, int r) {
    const int end = std::min((r + 1) * kSharedRound, chipCount);
    for (int n = r * kSharedRound; n < end; ++n) perChip(n);
  };
  workers.Run((chipCount + kSharedRound - 1) / kSharedRound, round);
}

}  // namespace

StepSharing::StepSharing(World& world) : world_(world) {}

StepSharing::~StepSharing() = default;

void StepSharing::BeginFrame() {
  const std::int32_t threads = world_.stepThreads;
  if (threads != choiceThreads_) {
    choice_ = StepThreadChoice();  // a new count of threads gets a trial of its own
    choiceThreads_ = threads;
  }
  const FrameSharing way = world_.frameSharing;
  timeFrame_ = threads >= 2 && way == FrameSharing::kWhenFaster;
  shareFrame_ = way == FrameSharing::kAlways || (timeFrame_ && choice_.ShareNext());
  if (shareFrame_ && threads >= 2) framesShared_ += 1;
  if (timeFrame_) frameStart_ = std::chrono::steady_clock::now();
}

void StepSharing::EndFrame() {
  if (!timeFrame_) return;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - frameStart_;
  choice_.Record(took.count());
}

StepWorkers* StepSharing::Workers() {
  std::int32_t& threads = world_.stepThreads;
  if (threads < 2) {
    workers_.reset();
    return nullptr;
  }
  if (!shareFrame_) return nullptr;
  if (threads > World::kMaxStepThreads) threads = World::kMaxStepThreads;
  if (workers_ == nullptr || workers_->Threads() != threads) {
    workers_.reset();
    try {
      workers_ = std::make_unique<StepWorkers>(threads);
    } catch (const std::exception&) {
      threads = 1;  // no thread to be had: the step runs alone
      return nullptr;
    }
  }
  return workers_.get();
}

StepWorkers* StepSharing::LandSearchWorkers() {
  if (world_.landMesh == nullptr) return nullptr;
  StepWorkers* workers = Workers();
  if (workers == nullptr) return nullptr;
  try {
    world_.landMesh->ReserveContactSearchWorkers(workers->Threads());
  } catch (const std::bad_alloc&) {
    return nullptr;  // no scratch for the helpers: the searches run here
  }
  return workers;
}

void StepSharing::ApplyChipAirAndWater() {
  World& world = world_;
  StepWorkers* workers = world.chipCount >= kSharedChipLoopMinimum ? Workers() : nullptr;
  if (workers == nullptr) {
    for (int n = 0; n < world.chipCount; ++n)
      if (!world.chips[world.order[n]]->fixed) world.chips[world.order[n]]->ApplyAirAndWater();
    return;
  }
  RunOverOrder(*workers, world.chipCount, [this, &world](int n) {
    Chip& chip = *world.chips[world.order[n]];
    if (!chip.fixed) chip.ApplyAirAndWater(scratch_);
  });
  // The splashes in the step's order.
  EmitEffects effects(world.pools);
  for (int n = 0; n < world.chipCount; ++n) scratch_.ReleaseEffects(*world.chips[world.order[n]], effects);
}

void StepSharing::ResolveChipContacts() {
  World& world = world_;
  StepWorkers* workers = world.chipCount >= kSharedChipLoopMinimum ? Workers() : nullptr;
  if (workers == nullptr) {
    for (int n = 0; n < world.chipCount; ++n) world.chips[world.order[n]]->ResolveContacts();
    return;
  }
  RunOverOrder(*workers, world.chipCount, [this, &world](int n) {
    Chip& chip = *world.chips[world.order[n]];
    float largest = 0.0f;
    chip.ResolveContacts(largest, scratch_);
    if (largest > 0.0f) scratch_.Of(chip).largestImpulse = largest;
  });
  // A maximum does not depend on the order it is taken in; the dust comes in the step's order.
  EmitEffects effects(world.pools);
  for (int n = 0; n < world.chipCount; ++n) {
    Chip& chip = *world.chips[world.order[n]];
    ChipScratch& record = scratch_.Of(chip);
    if (record.largestImpulse > chip.root->largestImpulse) chip.root->largestImpulse = record.largestImpulse;
    record.largestImpulse = 0.0f;
    scratch_.ReleaseEffects(chip, effects);
  }
}

void StepSharing::BeginJointIteration(int iteration) {
  if (iteration == 0) treeCountStamp_ += 1;
  // A tree shared out in the last iteration has its integration made up by this one's solve.
  makeUpIntegration_ = iteration > 0;
  deferIntegration_ = iteration + 1 < g_JointIterations;
  breaksBeforeSolves_ = jointBreaks_.load(std::memory_order_relaxed);
}

void StepSharing::IntegrateChips() {
  World& world = world_;
  integrationStamp_ += 1;
  const std::uint32_t due = integrationStamp_;
  // Every chip in a tree that was shared out (and none broke off since): nothing to do here.
  const bool allLater = chipsIntegrateLater_ >= world.chipCount &&
                        jointBreaks_.load(std::memory_order_relaxed) == breaksBeforeSolves_;
  chipsIntegrateLater_ = 0;
  if (allLater) return;
  const auto integrate = [this, &world, due](int n) {
    Chip& chip = *world.chips[world.order[n]];
    if (chip.root != nullptr && scratch_.Of(*chip.root).integrateLaterStamp == due) return;
    chip.Integrate();
    scratch_.Of(chip).integratedStamp = due;
  };
  StepWorkers* workers = world.chipCount >= kSharedChipLoopMinimum ? Workers() : nullptr;
  if (workers == nullptr) {
    for (int n = 0; n < world.chipCount; ++n) integrate(n);
    return;
  }
  RunOverOrder(*workers, world.chipCount, integrate);
}

void StepSharing::IntegrateDue(Chip& chip, float step) {
  ChipScratch& record = scratch_.Of(chip);
  if (record.integratedStamp != integrationStamp_) {
    chip.Integrate(step);
    record.integratedStamp = integrationStamp_;
  }
  for (int k = 0; k < chip.childCount; ++k)
    if (chip.joints[k].child != nullptr) IntegrateDue(*chip.joints[k].child, step);
}

JointWalk StepSharing::SerialWalk() {
  JointWalk walk;
  walk.breaks = &jointBreaks_;
  return walk;
}
