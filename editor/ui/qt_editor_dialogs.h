// The editor's dialogs on Qt: the file dialogs (one for the editor file, one for the export, each
// remembering its last file), the colour dialog, the options dialog and message boxes.
#pragma once

#include <QString>

#include "editor/editor_commands.h"
#include "platform/ui/qt_ui.h"

class QWidget;

namespace vte {

inline constexpr const char* kProgramTitle = "vte3d";  // the caption of boxes without one of their own

class QtEditorDialogs : public EditorDialogs {
 public:
  explicit QtEditorDialogs(QWidget* owner) : owner_(owner), ui_(owner) {}

  std::optional<std::string> ChooseFile(FileDialogKind kind) override;
  std::optional<double> ChooseColor(double current) override;
  std::optional<int> ChooseCodeStyle(int current) override;
  void ShowMessage(const std::string& text) override;

 private:
  QWidget* owner_;
  QtUi ui_;
  QString lastVte_;
  QString lastExport_;
};

}  // namespace vte
