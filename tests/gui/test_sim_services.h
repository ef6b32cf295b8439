// What a gui test runs the simulator's application object on: a settings file of its own (removed
// afterwards) and a MIDI output that records instead of playing.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/shell/sim_application.h"
#include "platform/sound/recording_midi_out.h"
#include "platform/settings/settings_store.h"

struct TestSimServices {
  std::string settingsPath =
      (std::filesystem::temp_directory_path() / ("vantor_gui_test_" + std::to_string(getpid()) + ".ini")).string();
  SettingsStore settings{settingsPath};
  RecordingMidiOut midi;

  ~TestSimServices() { std::filesystem::remove(settingsPath); }
  SimServices Services() { return {.settings = &settings, .midi = &midi}; }
};
