// What a gui test runs the simulator's application object on: a settings file of its own (removed
// afterwards) and a MIDI output that records instead of playing.
#pragma once

#include "app/shell/sim_application.h"
#include "platform/sound/recording_midi_out.h"
#include "tests/support/test_settings_file.h"

struct TestSimServices {
  TestSettingsFile settings;
  RecordingMidiOut midi;

  SimServices Services() { return {.settings = &settings.store, .midi = &midi}; }
};
