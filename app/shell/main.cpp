// vantor: the program entry.
#include "app/shell/sim_application.h"
#include "base/process_signals.h"
#include "platform/render/device_factory.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
  SetUpProcessSignals();
  PrepareGraphicsApplication();
  QApplication application(argc, argv);
  CSimApplication app;
  // A failed creation prints the last error, when there is one, to standard error and exits with
  // 1.
  if (Failed(app.Create())) {
    if (!app.LastError().empty()) std::cerr << app.LastError() << '\n';
    return 1;
  }
  // The FPS-limit menu item starts ticked exactly when frameInterval is non-zero.
  app.Window()->SetChecked(kCmdLimitFps, app.frameInterval != 0);
  return app.Run();
}
