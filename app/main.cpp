// vantor: the program entry.
#include "app/vantor_app.h"
#include "platform/device_factory.h"
#include "platform/main_window.h"
#include "resources/menu_commands.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv) {
  PrepareGraphicsApplication();
  QApplication application(argc, argv);
  VantorApp app;
  // The generated Resources folder beside the program holds the meshes.
  const std::filesystem::path resources =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Resources";
  app.ShowMeshFile(resources, "Wheel.X");
  if (Failed(app.Create())) return 1;
  app.Window()->SetChecked(kCmdLimitFps, app.frameInterval != 0);
  return app.Run();
}
