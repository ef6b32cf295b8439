// Frames per second of the world step. Each case builds a scene of the step tests, runs 30 warm-up
// frames, then a fixed number of timed frames, and reports the frame rate (`fps`), its ratio to real time
// at 30 frames per second (`realtime_ratio`) and, as its label, a hash of the final state: the same build
// must print the same hash on every run, and a change that only removes waste must not change it.
// Rates are per second of wall time, since the step may share its work among threads
// (VANTOR_STEP_THREADS=n sets their number; 1 steps on the calling thread alone). `shared` is the
// part of the timed frames the step shared among its threads; VANTOR_FRAME_SHARING=always or never
// overrides the world's choice, which otherwise shares a frame while sharing measures faster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "scenes/bench_scenes.h"

namespace {

using namespace bench_scenes;

constexpr int kWarmUpFrames = 30;

// Threads of the step: VANTOR_STEP_THREADS, or what the world picks for the machine; and whether it
// shares its frames: VANTOR_FRAME_SHARING, or the world's choice.
void SetStepThreads(World& world) {
  const char* text = std::getenv("VANTOR_STEP_THREADS");
  const int threads = text != nullptr ? std::atoi(text) : 0;
  if (threads > 0) world.stepThreads = threads;
  const char* sharing = std::getenv("VANTOR_FRAME_SHARING");
  const std::string way = sharing != nullptr ? sharing : "";
  if (way == "always") world.frameSharing = FrameSharing::kAlways;
  if (way == "never") world.frameSharing = FrameSharing::kNever;
}

void RunScene(benchmark::State& state, Scene scene) {
  SetStepThreads(*scene.world);
  state.counters["threads"] = scene.world->stepThreads;
  RunFrames(scene, 0, kWarmUpFrames);
  const std::int64_t sharedBefore = scene.world->FramesShared();
  int frame = kWarmUpFrames;
  for (auto _ : state) {
    RunFrames(scene, frame, 1);
    ++frame;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["realtime_ratio"] = benchmark::Counter(frames / g_FramesPerSecond, benchmark::Counter::kIsRate);
  state.counters["shared"] = static_cast<double>(scene.world->FramesShared() - sharedBefore) / frames;
  char label[32];
  std::snprintf(label, sizeof label, "hash=%08x", TakeFingerprint(*scene.world).Hash());
  state.SetLabel(label);
}

void PanelTreeCase(benchmark::State& state) { RunScene(state, PanelTree(static_cast<int>(state.range(0)))); }
void CarCase(benchmark::State& state) { RunScene(state, CarOnHeightfield()); }
void DebrisCase(benchmark::State& state) { RunScene(state, Debris(static_cast<int>(state.range(0)))); }
void BallsCase(benchmark::State& state) { RunScene(state, Balls(static_cast<int>(state.range(0)))); }
void BulletsCase(benchmark::State& state) { RunScene(state, Bullets(static_cast<int>(state.range(0)))); }

// Timed frames per case; VANTOR_BENCH_FRAMES overrides them all (a short run under callgrind).
int Frames(int standard) {
  const char* text = std::getenv("VANTOR_BENCH_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : standard;
}

}  // namespace

int main(int argc, char** argv) {
  const auto add = [](const char* name, void (*run)(benchmark::State&), int arg, int frames) {
    benchmark::RegisterBenchmark(name, run)->Arg(arg)->Iterations(Frames(frames))->UseRealTime()->Unit(
        benchmark::kMillisecond);
  };
  add("PanelTree", PanelTreeCase, 32, 900);
  add("PanelTree", PanelTreeCase, 128, 600);
  add("PanelTree", PanelTreeCase, 512, 300);
  benchmark::RegisterBenchmark("Car/heightfield", CarCase)
      ->Iterations(Frames(900))
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  add("Debris", DebrisCase, 512, 300);
  add("Balls", BallsCase, 20, 300);
  add("Bullets", BulletsCase, 500, 300);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
