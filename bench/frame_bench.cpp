// Whole frames of the simulator: the frame update (one world step) and the frame drawing with Present,
// on OpenGL in a 640 x 480 window, for the start scene and for a model of 511 chips (the most a model
// file holds; the world's 512th slot is for chips added by a scenario). Run it under a
// display (xvfb-run gives Mesa's llvmpipe). Each case reports frames per second (`fps`) and the share of
// the 33 ms frame that the step and the drawing take (`step_share`, `draw_share`); the drawing is timed
// up to the read-back of one pixel, which waits until the renderer has finished the frame.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/scene/land_loader.h"
#include "app/scene/scene_placement.h"
#include "app/program/sim_application.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/land_crowding.h"
#include "platform/render/device_factory.h"
#include "platform/settings/settings_store.h"
#include "platform/sound/fluid_synth_midi_out.h"
#include "platform/time/clock.h"
#include "scenes/big_model.h"
#include "scenes/spread_land.h"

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

// Lands as crowded as a land that loads may be (kMaxFacesPerSquareMetre faces meeting one square
// metre, or kMaxLandLayers faces over one another), under the start model: a flat ground square of
// 200 m (two faces) and either a pile of copies of one triangle of `size` metres lying on it, faces
// side by side, or a patch of `patch` metres of cells of `cell` metres.
std::string PiledLand(int copies, float size) {
  const std::string h = std::to_string(size * 0.5f);
  std::string text = "xof 0303txt 0032\nMesh Piled {\n 7;\n -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;, -" +
                     h + ";0.01;-" + h + ";, " + h + ";0.01;-" + h + ";, 0;0.01;" + h + ";;\n " +
                     std::to_string(copies + 2) + ";\n 3;0,3,2;,\n 3;0,2,1;";
  for (int i = 0; i < copies; ++i) text += ",\n 3;4,6,5;";
  return text + ";\n}\n";
}


std::string DenseLand(float patch, float cell) {
  const int n = static_cast<int>(patch / cell);
  const int row = n + 1;
  std::string text = "xof 0303txt 0032\nMesh Dense {\n " + std::to_string(4 + row * row) +
                     ";\n -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;";
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      text += ",\n " + std::to_string((x - n / 2) * cell) + ";0.01;" + std::to_string((z - n / 2) * cell) + ";";
  text += ";\n " + std::to_string(2 + 2 * n * n) + ";\n 3;0,3,2;,\n 3;0,2,1;";
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = 4 + z * row + x, b = a + 1, c = a + row, d = c + 1;
      text += ",\n 3;" + std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(d) + ";,\n 3;" +
              std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(b) + ";";
    }
  return text + ";\n}\n";
}

// The same ground with `walls` upright walls of 10 m by 12 m, two faces each, 4 mm apart, between the
// start eye (west of the model, a little south) and the model, facing the eye and listed farthest
// first (so that every wall is drawn over the last): the eye looks at the whole pile nearly head on.
std::string UprightPile(int walls) {
  std::string vertices = " -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;";
  std::string indices = " 3;0,3,2;,\n 3;0,2,1;";
  for (int k = 0; k < walls; ++k) {
    const std::string x = std::to_string(-3.0 + 0.004 * (walls - 1 - k));
    const int b = 4 + 4 * k;
    vertices += ",\n " + x + ";0;-7;, " + x + ";0;5;, " + x + ";10;-7;, " + x + ";10;5;";
    indices += ",\n 3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n 3;" +
               std::to_string(b + 1) + "," + std::to_string(b + 3) + "," + std::to_string(b + 2) + ";";
  }
  return "xof 0303txt 0032\nMesh Upright {\n " + std::to_string(4 + 4 * walls) + ";\n" + vertices + ";\n " +
         std::to_string(2 + 2 * walls) + ";\n" + indices + ";\n}\n";
}

// The program's own clock, OpenGL devices, settings file and sound, which the application runs on.
struct ProgramServices {
  SteadyClock clock;
  GlDeviceFactory devices;
  SettingsStore settings;
  FluidSynthMidiOut midi{FluidSynthMidiOut::Options{FindGeneralMidiSoundFont()}};
};

std::unique_ptr<CSimApplication> StartApp(IdlePump& pump, PrintingUi& ui, ProgramServices& services, bool bigModel) {
  auto app = std::make_unique<CSimApplication>(FrameworkServices{services.clock, ui, services.devices, pump},
                                               std::filesystem::path(VANTOR_BIN_DIR),
                                               SimServices{.settings = services.settings, .midi = services.midi});
  if (app->Create() != kOk) return nullptr;
  if (bigModel) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vantor_bench_511.txt";
    std::ofstream(file) << BigModelText();
    const int code = LoadModelFile(file.string().c_str(), false);
    if (code != kModelOk) {
      std::fprintf(stderr, "the big model did not load: code %d\n", code);
      return nullptr;
    }
    ResetVariablesToDefaults(g_ModelTables);
    g_ModelTables.chips[0]->position = Vector3(0.0f, StandingHeight(g_World, 0.0f, 0.0f), 0.0f);
    ResetVehicle(g_World, g_ModelTables, 0, 0.0f);
  }
  return app;
}

// `land`, when not empty, is the text of a land loaded in place of the start land.
void RunFrames(benchmark::State& state, bool bigModel, const std::string& land = {}) {
  IdlePump pump;
  PrintingUi ui;
  ProgramServices services;
  std::unique_ptr<CSimApplication> app = StartApp(pump, ui, services, bigModel);
  if (!app) {
    state.SkipWithError("the application did not start (no display, or the model did not load)");
    return;
  }
  if (!land.empty()) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vantor_bench_land.x";
    std::ofstream(file) << land;
    std::string error;
    if (!LoadLandMesh(g_World, g_ProgramPictures, file, error, app->Device())) {
      state.SkipWithError(("the land did not load: " + error).c_str());
      return;
    }
    app->PlaceModels(0.0f, 0.0f, 0.0f);
  }
  if (bigModel && g_ModelTables.chipCount != kMaxModelChips) state.SkipWithError("the big model has the wrong chip count");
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
  state.counters["chips"] = g_ModelTables.chipCount;
  app->CloseDevice();
}

void StartScene(benchmark::State& state) { RunFrames(state, false); }
void SpreadScene(benchmark::State& state) { RunFrames(state, false, SpreadLand(kMaxFacesPerSquareMetre - 2, -0.5, -0.5)); }
// As many copies of a 10 m triangle as a land that loads may have over one another.
void LayeredScene(benchmark::State& state) { RunFrames(state, false, PiledLand(kMaxLandLayers - 2, 10.0f)); }

// Cells of 12.5 cm: 200 faces meet one square metre.
void DenseScene(benchmark::State& state) { RunFrames(state, false, DenseLand(12.0f, 0.125f)); }
// As many walls as a land that loads may have one behind another (kMaxSideLayers faces).
void UprightPileScene(benchmark::State& state) { RunFrames(state, false, UprightPile(kMaxSideLayers / 2)); }
void BigModelScene(benchmark::State& state) { RunFrames(state, true); }

int Iterations(int standard) {
  const char* text = std::getenv("VANTOR_BENCH_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : standard;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareGraphicsApplication();
  QApplication qt(argc, argv);
  benchmark::RegisterBenchmark("Frame/start_scene", StartScene)
      ->Iterations(Iterations(300))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Frame/crowded_land/square_metre", SpreadScene)
      ->Iterations(Iterations(150))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Frame/crowded_land/layered_10m", LayeredScene)
      ->Iterations(Iterations(150))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Frame/crowded_land/dense", DenseScene)
      ->Iterations(Iterations(150))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Frame/crowded_land/upright_pile", UprightPileScene)
      ->Iterations(Iterations(150))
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
