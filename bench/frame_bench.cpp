// Whole frames of the simulator: the frame update (one world step) and the frame drawing with Present,
// on OpenGL in a 640 x 480 window, for the start scene and for a model of 511 chips (the most a model
// file holds; the world's 512th slot is for chips added by a scenario). Run it under a
// display (xvfb-run gives Mesa's llvmpipe). Each case reports frames per second (`fps`) and the share of
// the 33 ms frame that the step and the drawing take (`step_share`, `draw_share`); the drawing is timed
// up to the read-back of one pixel, which waits until the renderer has finished the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/scene_placement.h"
#include "app/sim_application.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "tests/qt_test_app.h"

namespace {

constexpr int kWarmUpFrames = 30;
constexpr double kFrameMs = 1000.0 / 30.0;

class IdlePump : public EventPump {
 public:
  void ProcessPending() override { QCoreApplication::processEvents(); }
  void WaitForEvents(int) override { QCoreApplication::processEvents(); }
};

// Error boxes go to the standard error instead of waiting for a click.
class PrintingUi : public Ui {
 protected:
  void RunMessageBox(const std::string& text, const std::string&, MessageIcon) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

// A flat model of 511 chips: a spine of 29 chips north of the core, each with chains of 8 to the west
// and east, and a tail of 17 to the south.
std::string BigModel() {
  std::string text = "Val {\n}\nKey {\n}\nBody {\n Core() {\n";
  auto chain = [](const char* side, int length, const char* color) {
    std::string s;
    for (int i = 0; i < length; ++i) s += std::string(side) + ":Chip(color=" + color + ") {\n";
    for (int i = 0; i < length; ++i) s += "}\n";
    return s;
  };
  std::string spine;
  for (int i = 0; i < 29; ++i) {
    spine += "N:Chip(color=#3060C0) {\n" + chain("W", 8, "#C06030") + chain("E", 8, "#30C060");
  }
  for (int i = 0; i < 29; ++i) spine += "}\n";
  text += spine + chain("S", 17, "#C0C0C0") + " }\n}\n";
  return text;
}

std::unique_ptr<CSimApplication> StartApp(IdlePump& pump, PrintingUi& ui, bool bigModel) {
  TestApplication();
  auto app = std::make_unique<CSimApplication>(FrameworkServices{nullptr, &ui, nullptr, &pump},
                                               std::filesystem::path(VANTOR_BIN_DIR));
  if (app->Create() != kOk) return nullptr;
  if (bigModel) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vantor_bench_511.txt";
    std::ofstream(file) << BigModel();
    const int code = LoadModelFile(file.string().c_str(), false);
    if (code != kModelOk) {
      std::fprintf(stderr, "the big model did not load: code %d\n", code);
      return nullptr;
    }
    ResetVariablesToDefaults();
    g_Chips[0]->position = Vector3(0.0f, StandingHeight(0.0f, 0.0f), 0.0f);
    ResetVehicle(0, 0.0f);
  }
  return app;
}

void RunFrames(benchmark::State& state, bool bigModel) {
  IdlePump pump;
  PrintingUi ui;
  std::unique_ptr<CSimApplication> app = StartApp(pump, ui, bigModel);
  if (!app) {
    state.SkipWithError("the application did not start (no display, or the model did not load)");
    return;
  }
  if (bigModel && g_ChipCount != kMaxModelChips) state.SkipWithError("the big model has the wrong chip count");
  RenderDevice& device = *app->Device();
  auto frame = [&](double& stepMs, double& drawMs) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    app->UpdateFrame();
    const auto stepped = Clock::now();
    app->DrawFrame();
    device.Present();
    device.ReadPixels(0, 0, 1, 1);
    const auto drawn = Clock::now();
    stepMs += std::chrono::duration<double, std::milli>(stepped - start).count();
    drawMs += std::chrono::duration<double, std::milli>(drawn - stepped).count();
  };
  double stepMs = 0.0, drawMs = 0.0;
  for (int i = 0; i < kWarmUpFrames; ++i) frame(stepMs, drawMs);
  stepMs = drawMs = 0.0;
  for (auto _ : state) {
    double s = 0.0, d = 0.0;
    frame(s, d);
    state.SetIterationTime((s + d) / 1000.0);
    stepMs += s;
    drawMs += d;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = 1000.0 * frames / (stepMs + drawMs);
  state.counters["step_share"] = stepMs / frames / kFrameMs;
  state.counters["draw_share"] = drawMs / frames / kFrameMs;
  state.counters["chips"] = g_ChipCount;
  app->CloseDevice();
}

void StartScene(benchmark::State& state) { RunFrames(state, false); }
void BigModelScene(benchmark::State& state) { RunFrames(state, true); }

int Iterations(int standard) {
  const char* text = std::getenv("VANTOR_BENCH_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : standard;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Frame/start_scene", StartScene)
      ->Iterations(Iterations(300))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Frame/511_chips", BigModelScene)
      ->Iterations(Iterations(150))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
