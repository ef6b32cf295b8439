// What a test's application object runs on without a display: a settings file of the test's own, the
// program's own sound, a hand-driven clock, message boxes that are only recorded, the recording render
// device and an event pump with nothing to wait for. A fixture derives from it and names the services
// as its own.
#pragma once

#include "app/program/sim_application.h"
#include "platform/render/recording_device.h"
#include "platform/sound/fluid_synth_midi_out.h"
#include "platform/time/clock.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"
#include "tests/support/test_settings_file.h"

struct HeadlessServices {
  FrameworkServices Services() { return {clock, ui, devices, pump}; }
  SimServices Sim() { return {.settings = settings.store, .midi = midi}; }

  TestSettingsFile settings;
  FluidSynthMidiOut midi{FluidSynthMidiOut::Options{FindGeneralMidiSoundFont()}};
  ManualClock clock{1000};
  QuietUi ui;
  RecordingDeviceFactory devices;
  IdlePump pump;
};
