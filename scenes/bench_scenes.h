// The scenes of the physics benchmark, shared with the test that pins their results: each builds its
// world and says what to do before each frame (what the frame update would do: actuators, guns).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scenes/step_scenes.h"

namespace bench_scenes {

using namespace step_scenes;

// The work done before each frame.
using FrameInput = std::function<void(World&, int frame)>;

struct Scene {
  std::unique_ptr<World> world;
  FrameInput input;
};

// Panels joined by hinges in one flat tree, resting on flat land.
inline Scene PanelTree(int count) {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, count, {0, 0.02f, 0});
  return {std::move(world), {}};
}

// A 29-chip car driving on a rolling heightfield of 1 m cells (129 × 129 vertices).
inline Scene CarOnHeightfield() {
  auto world = MakeWorld();
  LandMesh* land = AddHeightfield(*world, 128);
  AddCar(*world, {-40, land->TopHeight(-40, 0) + 0.4f, 0});
  const FrameInput drive = [](World& w, int) {
    for (int i = 0; i < w.chipCount; ++i)
      if (w.chips[i]->type == ChipType::kWheel) w.chips[i]->ApplyLocalTorque({0, -300.0f, 0});
  };
  return {std::move(world), drive};
}

// `count` loose panels (each a tree of its own) dropped on the heightfield.
inline Scene Debris(int count) {
  auto world = MakeWorld();
  AddHeightfield(*world, 128);
  AddDebris(*world, count, 2.0f, 1.0f);
  return {std::move(world), {}};
}

// `count` balls dropped among the 256 chips of a panel tree.
inline Scene Balls(int count) {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, 256, {0, 0.02f, 0});
  SceneRandom random;
  for (int i = 0; i < count; ++i) {
    const Vector3 at(random.Uniform(-5, 5), random.Uniform(1, 6), random.Uniform(-5, 5));
    AddBall(*world, at, random.Uniform(0.5f, 1.5f), random.Uniform(0.3f, 2.0f));
  }
  return {std::move(world), {}};
}

// A pool of `pool` live bullets at all times, fired across a tree of 512 chips.
inline Scene Bullets(int pool) {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, 512, {0, 0.02f, 0});
  auto random = std::make_shared<SceneRandom>();
  // At 30 m a frame a bullet flies its 1200 m in 40 frames; 1/30 of the pool fired each frame keeps
  // the whole pool alive.
  const FrameInput fire = [random, pool](World& world, int frame) {
    FireAcross(world, *random, frame == 0 ? pool : pool / 30 + 1, {0, 0, 0}, 30.0f, 0.5f, 30.0f, 50.0f, kBulletLife);
  };
  return {std::move(world), fire};
}

// Runs frames [first, first + count) of a scene.
inline void RunFrames(Scene& scene, int first, int count) {
  for (int frame = first; frame < first + count; ++frame) {
    if (scene.input) scene.input(*scene.world, frame);
    scene.world->Step(false);
  }
}

}  // namespace bench_scenes
