// The step shared among threads against the step on one thread: the scenes of the benchmark, a tree
// with a cowl and wheels whose joints break while its branches are solved on several threads, and a tree
// whose joints break in its drift correction, each run 300 frames both ways. The states (every chip, the
// pools, the generator) must be equal bit for bit every 50 frames, with every frame shared and with the
// frames shared and not in turn, as the world's choice may switch them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "scenes/bench_scenes.h"

using namespace bench_scenes;

namespace {

constexpr int kFrames = 300;
constexpr int kCheckEvery = 50;

// A panel tree that its own wheels and a shaking push tear apart bit by bit in shallow water: joints
// break now and then in the branches solved on the helpers and in the part above them, and chips
// splash. The core carries a cowl with two wheels on hubs, whose joints act on the core through the
// cowl.
Scene BreakingTree() {
  auto world = MakeWorld();
  world->breakFactor = 0.004f;  // read by the joints as they are made
  AddFlatLand(*world, 60, 1.0f, -0.6f);  // under water, the chips in the band where they splash
  Chip* core = AddPanelTree(*world, 300, {0, -0.1f, 0});
  Chip* cowl = AddTypedChip(*world, ChipType::kCowl);
  cowl->bodyKind = BodyKind::kCowl;
  cowl->density = 0.0f;
  cowl->Reset();
  const SideJoint& up = JointOf(Side::kN);
  world->ConnectFixed(core, up.anchorParent + Vector3(0, 0.3f, 0), cowl, up.anchorChild, up.axis, 0.0f);
  AddWheelOn(*world, cowl, Side::kW);
  AddWheelOn(*world, cowl, Side::kE);
  PlaceTree(*world, core, {0, -0.1f, 0});
  world->breakable = 1;
  const FrameInput shake = [](World& w, int frame) {
    for (int i = 0; i < w.chipCount; ++i) {
      Chip& chip = *w.chips[i];
      if (chip.type == ChipType::kWheel) chip.ApplyLocalTorque({0, 400.0f, 0});
      if (i % 37 == frame % 37) chip.ApplyLocalTorque({frame % 2 ? 3000.0f : -3000.0f, 0, 3000.0f});
    }
  };
  return {std::move(world), shake};
}

// A heavy panel tree on dry land with a chip turned a quarter about the vertical now and then, so that
// its joint's axis tilts past what the drift correction bears and breaks there: in the branches
// corrected on the helpers, and once next to the core, which cuts a whole branch off the walk above.
Scene TwistedTree() {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, 200, {0, 0.02f, 0});
  const FrameInput twist = [](World& w, int frame) {
    if (frame % 10 != 5) return;
    const int index = frame == 35 ? 1 : 1 + (frame * 37) % (w.chipCount - 1);
    Chip& chip = *w.chips[index];
    chip.rotation = chip.rotation.RotateAxis({0, 1, 0}, 1.5707964f);
    chip.UpdateMatrices();
  };
  return {std::move(world), twist};
}

int BrokenChips(const World& world) {
  int broken = 0;
  for (int i = 0; i < world.chipCount; ++i) broken += world.chips[i]->state == ChipState::kBroken ? 1 : 0;
  return broken;
}

int LiveParticles(const ParticleList& pool) {
  int live = 0;
  for (const Particle& p : pool.records) live += p.life > 0.0f ? 1 : 0;
  return live;
}

struct SharedCase {
  const char* name;
  std::function<Scene()> make;
};

// Whether frame n is shared: every frame, or every other one.
using SharingOf = FrameSharing (*)(int frame);
FrameSharing Always(int) { return FrameSharing::kAlways; }
FrameSharing InTurn(int frame) { return frame % 2 == 0 ? FrameSharing::kAlways : FrameSharing::kNever; }

// Runs the scene on `threads` threads and keeps its fingerprint every kCheckEvery frames.
std::vector<std::uint32_t> RunCase(const SharedCase& c, int threads, SharingOf sharing = Always,
                                   std::vector<int>* broken = nullptr, int* splashes = nullptr) {
  Scene scene = c.make();
  scene.world->stepThreads = threads;
  scene.input = [sharing, input = std::move(scene.input)](World& world, int frame) {
    world.frameSharing = sharing(frame);
    if (input) input(world, frame);
  };
  std::vector<std::uint32_t> hashes;
  for (int frame = 0; frame < kFrames; frame += kCheckEvery) {
    RunFrames(scene, frame, kCheckEvery);
    hashes.push_back(TakeFingerprint(*scene.world).Hash());
    if (broken != nullptr) broken->push_back(BrokenChips(*scene.world));
    if (splashes != nullptr) *splashes = std::max(*splashes, LiveParticles(scene.world->pools.splash));
  }
  return hashes;
}

// gtest names a case by its name rather than by its bytes.
void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedStep : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedStep, GivesTheSerialResultsBitForBit) {
  const SharedCase& c = GetParam();
  const std::vector<std::uint32_t> serial = RunCase(c, 1);
  for (int threads : {2, World::kMaxStepThreads}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(RunCase(c, threads), serial);
  }
  SCOPED_TRACE("shared every other frame");
  EXPECT_EQ(RunCase(c, 2, InTurn), serial);
}

const SharedCase kCases[] = {
    {"PanelTree128", [] { return PanelTree(128); }},
    {"PanelTree512", [] { return PanelTree(512); }},
    {"Car", [] { return CarOnHeightfield(); }},
    {"Debris512", [] { return Debris(512); }},
    {"Balls20", [] { return Balls(20); }},
    {"Bullets500", [] { return Bullets(500); }},
    {"BreakingTree", BreakingTree},
    {"TwistedTree", TwistedTree},
};

INSTANTIATE_TEST_SUITE_P(Scenes, SharedStep, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SharedCase>& info) { return std::string(info.param.name); });

// The breaking scene is worth its time only while joints do break, and not all at once, and chips
// splash.
TEST(SharedStep, BreakingTreeBreaksOverTimeAndSplashes) {
  std::vector<int> broken;
  int splashes = 0;
  RunCase({"BreakingTree", BreakingTree}, 1, Always, &broken, &splashes);
  EXPECT_GT(splashes, 0);
  ASSERT_EQ(broken.size(), static_cast<std::size_t>(kFrames / kCheckEvery));
  EXPECT_GT(broken.front(), 0);
  EXPECT_LT(broken.front(), 250);
  EXPECT_GT(broken.back(), broken.front());
}

// The twisted tree is worth its time only while the drift correction breaks joints of its own, next to
// the core (a child of the core leaves the tree) and further out.
TEST(SharedStep, TwistedTreeBreaksJointsByDrift) {
  std::vector<int> broken;
  RunCase({"TwistedTree", TwistedTree}, 1, Always, &broken);
  ASSERT_FALSE(broken.empty());
  EXPECT_GT(broken.front(), 2);
  EXPECT_GT(broken.back(), broken.front());
}

}  // namespace
