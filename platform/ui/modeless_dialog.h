// Dialogs that stay open beside the main window while frames go on: no owner window, so that a change
// of the device or of the screen mode leaves them as they are. Closing only hides the window; whoever
// made it deletes it.
#pragma once

#include <QDialog>

class ModelessDialog : public QDialog {
 public:
  ModelessDialog() : QDialog(nullptr) {}

 protected:
  // Asked before the close box, Esc or the dialog's own buttons close it (a dialog refuses while a
  // chooser of its own is open).
  virtual bool MayClose() const { return true; }
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
};
