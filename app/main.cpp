// vantor: the program entry.
#include "app/vantor_app.h"
#include "platform/device_factory.h"
#include "platform/main_window.h"
#include "resources/menu_commands.h"

#include <QApplication>

int main(int argc, char** argv) {
  PrepareGraphicsApplication();
  QApplication application(argc, argv);
  VantorApp app;
  if (Failed(app.Create())) return 1;
  app.Window()->SetChecked(kCmdLimitFps, app.frameInterval != 0);
  return app.Run();
}
