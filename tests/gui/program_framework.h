// The framework's services as the program makes them (a steady clock, Qt boxes, OpenGL devices), for
// a gui test to run an application object on with an event pump of its own.
#pragma once

#include "app/program/app_framework.h"
#include "platform/render/device_factory.h"
#include "platform/time/clock.h"
#include "platform/ui/qt_ui.h"

struct ProgramFramework {
  SteadyClock clock;
  QtUi ui;
  GlDeviceFactory devices;

  FrameworkServices With(EventPump& pump) { return {clock, ui, devices, pump}; }
};
