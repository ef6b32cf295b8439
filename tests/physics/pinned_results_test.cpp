// Pins the results of the benchmark's scenes: each runs a fixed number of frames and the fingerprint
// hash of the final state must be the value kept here. A change that is meant only to make the step
// faster or tidier must leave every value as it is. A change that is meant to alter results (a new
// constant, a different order of operations) updates the values: run this test, copy each "actual"
// hash from the failure messages into the table below, and say in the commit why results changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>

#include "scenes/bench_scenes.h"

using namespace bench_scenes;

namespace {

constexpr int kFrames = 45;

struct PinnedScene {
  const char* name;
  std::function<Scene()> make;
  std::uint32_t hash;
};

}  // namespace

TEST(PinnedResults, BenchScenesKeepTheirHashes) {
  const PinnedScene scenes[] = {
      {"PanelTree/32", [] { return PanelTree(32); }, 0xd7d2660du},
      {"PanelTree/128", [] { return PanelTree(128); }, 0x2b033ecfu},
      {"PanelTree/512", [] { return PanelTree(512); }, 0x2f557e61u},
      {"Car/heightfield", [] { return CarOnHeightfield(); }, 0x4b5e2521u},
      {"Debris/512", [] { return Debris(512); }, 0xe56d6193u},
      {"Balls/20", [] { return Balls(20); }, 0x4f09ab01u},
      {"Bullets/500", [] { return Bullets(500); }, 0x68cd4adcu},
  };
  for (const PinnedScene& pinned : scenes) {
    Scene scene = pinned.make();
    RunFrames(scene, 0, kFrames);
    const std::uint32_t actual = TakeFingerprint(*scene.world).Hash();
    char text[16];
    std::snprintf(text, sizeof text, "0x%08xu", actual);
    EXPECT_EQ(actual, pinned.hash) << pinned.name << ": actual " << text
                                   << " (update the table only when results are meant to change)";
  }
}
