// The simulator's application object on headless stand-ins: a hand-driven clock, message boxes that are
// only recorded, the recording render device, a settings file of the test's own, a MIDI output that
// records, scripted input and a network session whose player count the test sets.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/frame_input.h"
#include "app/frame/frame_network.h"
#include "app/program/sim_application.h"
#include "model/log_replay.h"
#include "platform/time/clock.h"
#include "platform/render/recording_device.h"
#include "platform/sound/recording_midi_out.h"
#include "platform/settings/settings_store.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"

namespace app_test {

inline const std::filesystem::path kBin = VANTOR_BIN_DIR;

// A QuietUi that also answers file and device dialogs as the test says.
class SilentUi : public QuietUi {
 public:
  // File dialogs: what each was asked, and the answers given in turn (none left, or nullopt: cancel).
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<std::optional<std::filesystem::path>> fileAnswers;
  // The device dialog: how many opened and the answer (nullopt: cancel).
  int deviceDialogs = 0;
  std::optional<DeviceChoice> deviceAnswer;
  // Runs inside every dialog, while it is open.
  std::function<void()> inside;

 protected:
  std::optional<std::filesystem::path> RunFileDialog(const FileDialogRequest& request) override {
    fileDialogs.push_back(request);
    if (inside) inside();
    if (fileAnswers.empty()) return std::nullopt;
    std::optional<std::filesystem::path> answer = fileAnswers.front();
    fileAnswers.erase(fileAnswers.begin());
    return answer;
  }
  bool RunDeviceDialog(DeviceChoice& choice) override {
    ++deviceDialogs;
    if (inside) inside();
    if (!deviceAnswer) return false;
    choice = *deviceAnswer;
    return true;
  }
};

// Input the test scripts: Update gives the held flags of `held` with edges for what went down since
// the last read, as the devices would. Every call is logged.
class ScriptedInput : public FrameInput {
 public:
  explicit ScriptedInput(std::vector<std::string>& log) : log_(log) {}
  ScriptInputSample SampleScriptInput() override { return sample; }
  void Update(InputState& input) override {
    log_.push_back("read input");
    Apply(input);
  }
  void Clear(InputState& input) override {
    log_.push_back("clear input");
    Apply(input);
    for (auto* flags : {input.buttonHeld, input.buttonEdge}) std::fill_n(flags, kModelKeyCount, 0);
    for (auto* flags : {input.systemHeld, input.systemEdge}) std::fill_n(flags, kSystemKeyCount, 0);
    for (auto* flags : {input.actionHeld, input.actionEdge}) std::fill_n(flags, kFrameActionCount, 0);
  }
  void ConfigureDevices() override { log_.push_back("configure input"); }

  int buttons[kModelKeyCount] = {};
  int system[kSystemKeyCount] = {};
  int actions[kFrameActionCount] = {};
  ScriptInputSample sample;

 private:
  void Apply(InputState& input) {
    for (int i = 0; i < kModelKeyCount; ++i) Set(input.buttonHeld[i], input.buttonEdge[i], buttons[i]);
    for (int i = 0; i < kSystemKeyCount; ++i) Set(input.systemHeld[i], input.systemEdge[i], system[i]);
    for (int i = 0; i < kFrameActionCount; ++i) Set(input.actionHeld[i], input.actionEdge[i], actions[i]);
  }
  static void Set(int32_t& held, int32_t& edge, int value) {
    edge = held == 0 && value != 0 ? 1 : 0;
    held = value;
  }
  std::vector<std::string>& log_;
};

// A network session whose player count and dialog result the test sets; sends are logged.
class CountedNetwork : public FrameNetwork {
 public:
  explicit CountedNetwork(std::vector<std::string>& log) : log_(log) {}
  HResult ServeDialog(std::uint32_t) override { return dialogResult; }
  int PlayerCount() const override { return players; }
  void SendVehicleState() override { log_.push_back("send vehicle state"); }
  int players = 0;
  HResult dialogResult = kOk;

 private:
  std::vector<std::string>& log_;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
  }
  void TearDown() override {
    app.reset();
    std::filesystem::current_path(kBin);
    std::filesystem::remove(settingsPath);
  }

  // Writes the settings file the application will read.
  void WriteSettings(const std::string& text) {
    std::ofstream(settingsPath, std::ios::binary) << "[General]\n" << text;
  }
  // The application, made and created; false when Create failed. The settings, MIDI, input and
  // network are the fixture's; `bring` may put other parts of a frame in place of the program's own.
  bool Start(const std::function<void(SimServices&)>& bring = {}) {
    settingsFile = std::make_unique<SettingsStore>(settingsPath);
    SimServices sim{.settings = *settingsFile, .midi = midi, .input = &input, .network = &network};
    if (bring) bring(sim);
    app = std::make_unique<CSimApplication>(FrameworkServices{clock, ui, devices, pump}, kBin, std::move(sim));
    return app->Create() == kOk;
  }

  std::vector<std::string> log;
  ManualClock clock{1000};
  SilentUi ui;
  RecordingDeviceFactory devices;
  IdlePump pump;
  std::string settingsPath =
      (std::filesystem::temp_directory_path() / ("vantor_frame_test_" + std::to_string(getpid()) + ".ini")).string();
  std::unique_ptr<SettingsStore> settingsFile;
  RecordingMidiOut midi;
  ScriptedInput input{log};
  CountedNetwork network{log};
  std::unique_ptr<CSimApplication> app;
};

}  // namespace app_test
