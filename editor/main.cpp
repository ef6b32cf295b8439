// vte3d: the model editor. Its window, view and commands live in editor/; this starts them.
#include <QApplication>
#include <QFont>

#include "base/process_signals.h"
#include "editor/ui/editor_window.h"
#include "platform/render/device_factory.h"
#include "platform/settings/settings_store.h"

int main(int argc, char** argv) {
  SetUpProcessSignals();
  PrepareGraphicsApplication();
  QApplication app(argc, argv);
  RemoveAbandonedSettingsCopies();  // left by earlier runs that were killed
  // The captions are Japanese: IPAGothic (fonts-ipafont-gothic) in place of the forms' UI font.
  app.setFont(QFont("IPAGothic", 9));
  vte::EditorWindow window(QCoreApplication::applicationDirPath().toStdString());
  if (!window.Start()) return 1;
  return app.exec();
}
