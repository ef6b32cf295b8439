// What a gui test runs the simulator's application object on: the framework's services as the program
// makes them, a settings file of its own (removed afterwards) and a MIDI output that records instead of
// playing.
#pragma once

#include "app/program/sim_application.h"
#include "platform/sound/recording_midi_out.h"
#include "tests/gui/program_framework.h"
#include "tests/support/test_settings_file.h"

struct TestSimServices {
  ProgramFramework framework;
  TestSettingsFile settings;
  RecordingMidiOut midi;

  FrameworkServices Framework(EventPump& pump) { return framework.With(pump); }
  SimServices Services() { return {.settings = settings.store, .midi = midi}; }
};
