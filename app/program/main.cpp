// vantor: the program entry.
#include "app/program/sim_application.h"
#include "base/process_signals.h"
#include "platform/render/device_factory.h"
#include "platform/settings/settings_store.h"
#include "platform/sound/fluid_synth_midi_out.h"
#include "platform/time/clock.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/main_window.h"
#include "platform/ui/qt_ui.h"
#include "platform/ui/quit_signals.h"
#include "resources/menu_commands.h"

#include <QApplication>
#include <QTimer>

#include <iostream>

namespace {

// Closes the main window as its close button does, once no modal dialog is open: the frame that opened
// a dialog goes on when the dialog returns, so a dialog is closed first (as by its own close button)
// and the window a moment later.
void CloseWhenNoDialogIsOpen(CSimApplication& app) {
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    dialog->close();
    QTimer::singleShot(50, [&app] { CloseWhenNoDialogIsOpen(app); });
    return;
  }
  app.HandleMessage({WindowMessage::Close});
}

}  // namespace

int main(int argc, char** argv) {
  SetUpProcessSignals();
  PrepareGraphicsApplication();
  QApplication application(argc, argv);
  RemoveAbandonedSettingsCopies();  // left by earlier runs that were killed
  // SIGTERM and SIGINT end the program as closing its window does; one that comes during the start-up
  // is served when the start-up has ended.
  CSimApplication* running = nullptr;
  bool closeAsked = false;
  CloseOnQuitSignals([&] {
    if (running != nullptr) {
      CloseWhenNoDialogIsOpen(*running);
    } else {
      closeAsked = true;
    }
  });
  // The program's services, made once and outliving the application object that runs on them.
  SteadyClock clock;
  QtUi ui;
  GlDeviceFactory devices;
  QtEventPump pump;
  SettingsStore settings;  // the user's settings file
  FluidSynthMidiOut midi(FluidSynthMidiOut::Options{FindGeneralMidiSoundFont()});
  CSimApplication app({clock, ui, devices, pump}, {}, {.settings = settings, .midi = midi});
  if (Failed(app.Create())) {
    if (!app.LastError().empty()) std::cerr << app.LastError() << '\n';
    return 1;
  }
  app.Window()->SetChecked(kCmdLimitFps, app.frameInterval != 0);
  running = &app;
  if (closeAsked) CloseWhenNoDialogIsOpen(app);
  const int code = app.Run();
  running = nullptr;
  return code;
}
