// Frames per second of the world step. Each case builds a scene of the step tests, runs 30 warm-up
// frames, then a fixed number of timed frames, and reports the frame rate (`fps`), its ratio to real time
// at 30 frames per second (`realtime_ratio`) and, as its label, a hash of the final state: the same build
// must print the same hash on every run, and a change that only removes waste must not change it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "tests/physics/step_scenes.h"

using namespace step_scenes;

namespace {

constexpr int kWarmUpFrames = 30;

// The work done before each frame (what the frame update would do: actuators, guns).
using FrameInput = std::function<void(World&, int frame)>;

void RunScene(benchmark::State& state, std::unique_ptr<World> world, const FrameInput& input = {}) {
  int frame = 0;
  for (; frame < kWarmUpFrames; ++frame) {
    if (input) input(*world, frame);
    world->Step(false);
  }
  for (auto _ : state) {
    if (input) input(*world, frame);
    world->Step(false);
    ++frame;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["realtime_ratio"] = benchmark::Counter(frames / g_FramesPerSecond, benchmark::Counter::kIsRate);
  char label[32];
  std::snprintf(label, sizeof label, "hash=%08x", TakeFingerprint(*world).Hash());
  state.SetLabel(label);
}

// Panels joined by hinges in one flat tree, resting on flat land.
void PanelTree(benchmark::State& state) {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, static_cast<int>(state.range(0)), {0, 0.02f, 0});
  RunScene(state, std::move(world));
}

// A 29-chip car driving on a rolling heightfield of 1 m cells (129 × 129 vertices).
void CarOnHeightfield(benchmark::State& state) {
  auto world = MakeWorld();
  LandMesh* land = AddHeightfield(*world, 128);
  AddCar(*world, {-40, land->TopHeight(-40, 0) + 0.4f, 0});
  const FrameInput drive = [](World& w, int) {
    for (int i = 0; i < w.chipCount; ++i)
      if (w.chips[i]->type == ChipType::kWheel) w.chips[i]->ApplyLocalTorque({0, -300.0f, 0});
  };
  RunScene(state, std::move(world), drive);
}

// 512 loose panels (each a tree of its own) dropped on the heightfield.
void Debris(benchmark::State& state) {
  auto world = MakeWorld();
  AddHeightfield(*world, 128);
  AddDebris(*world, static_cast<int>(state.range(0)), 2.0f, 1.0f);
  RunScene(state, std::move(world));
}

// 20 balls dropped among the 256 chips of a panel tree.
void Balls(benchmark::State& state) {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, 256, {0, 0.02f, 0});
  SceneRandom random;
  for (int i = 0; i < state.range(0); ++i) {
    const Vector3 at(random.Uniform(-5, 5), random.Uniform(1, 6), random.Uniform(-5, 5));
    AddBall(*world, at, random.Uniform(0.5f, 1.5f), random.Uniform(0.3f, 2.0f));
  }
  RunScene(state, std::move(world));
}

// 500 live bullets at all times, fired across a tree of 512 chips.
void Bullets(benchmark::State& state) {
  auto world = MakeWorld();
  AddFlatLand(*world, 60);
  AddPanelTree(*world, 512, {0, 0.02f, 0});
  auto random = std::make_shared<SceneRandom>();
  const int pool = static_cast<int>(state.range(0));
  // At 30 m a frame a bullet flies its 1200 m in 40 frames; 1/30 of the pool fired each frame keeps
  // the whole pool alive.
  const FrameInput fire = [random, pool](World&, int frame) {
    FireAcross(*random, frame == 0 ? pool : pool / 30 + 1, {0, 0, 0}, 30.0f, 0.5f, 30.0f, 50.0f, kBulletLife);
  };
  RunScene(state, std::move(world), fire);
}

// Timed frames per case; VANTOR_BENCH_FRAMES overrides them all (a short run under callgrind).
int Frames(int standard) {
  const char* text = std::getenv("VANTOR_BENCH_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : standard;
}

}  // namespace

int main(int argc, char** argv) {
  const auto add = [](const char* name, void (*run)(benchmark::State&), int arg, int frames) {
    benchmark::RegisterBenchmark(name, run)->Arg(arg)->Iterations(Frames(frames))->Unit(benchmark::kMillisecond);
  };
  add("PanelTree", PanelTree, 32, 900);
  add("PanelTree", PanelTree, 128, 600);
  add("PanelTree", PanelTree, 512, 300);
  benchmark::RegisterBenchmark("Car/heightfield", CarOnHeightfield)
      ->Iterations(Frames(900))
      ->Unit(benchmark::kMillisecond);
  add("Debris", Debris, 512, 300);
  add("Balls", Balls, 20, 300);
  add("Bullets", Bullets, 500, 300);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
