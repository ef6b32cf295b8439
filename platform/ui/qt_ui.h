// Ui on Qt Widgets: message boxes, file, colour and device dialogs owned by the main window, or by the
// window of an OwnerScope.
#pragma once

#include "platform/ui/ui.h"

class QString;
class QWidget;

class QtUi : public Ui {
 public:
  explicit QtUi(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) override { owner_ = owner; }

 protected:
  void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  std::optional<std::filesystem::path> RunFileDialog(const FileDialogRequest& request) override;
  std::optional<RgbColor> RunColorDialog(RgbColor initial, const std::vector<RgbColor>& custom) override;
  bool RunDeviceDialog(DeviceChoice& choice) override;

 private:
  QWidget* Owner() const { return ScopedOwner() != nullptr ? ScopedOwner() : owner_; }

  QWidget* owner_;
};

// A modal message box with an OK button over `owner` (none: a window of its own); on a platform whose
// windows nobody sees, the message goes to the standard error stream instead. The caller holds the
// modal scope.
void RunQtMessageBox(QWidget* owner, const std::string& text, const std::string& caption, MessageIcon icon);

// False on Qt's platforms whose windows nobody sees (offscreen, minimal): there a message box goes to
// the standard error stream, and no OpenGL view can be shown.
bool QtPlatformShowsWindows();

// The Qt name filter of a file dialog's filters: "Text(*.txt or *.vtd) (*.txt *.vtd);;All files(*.*) (*)".
QString QtNameFilter(const std::vector<std::pair<std::string, std::string>>& filters);
