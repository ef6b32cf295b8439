// Dialogs that stay open beside the main window while frames go on: no owner window, so that a change
// of the device or of the screen mode leaves them as they are; deleted when closed. A ModelessSlot
// holds at most one open dialog of a kind and is empty again once the dialog has gone, however it was
// closed.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <utility>

// Closing through the close box goes through CanClose first (a dialog may refuse while a chooser of
// its own is open); Close() does the same for the dialog's own buttons.
class ModelessDialog : public QDialog {
 public:
  ModelessDialog() : QDialog(nullptr) { setAttribute(Qt::WA_DeleteOnClose); }

  std::function<bool()> canClose;  // empty: always

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Esc closes as the close box does.
  void reject() override {
    if (!canClose || canClose()) QDialog::reject();
  }
};

template <class Dialog>
class ModelessSlot {
 public:
  ModelessSlot() = default;
  ModelessSlot(const ModelessSlot&) = delete;
  ModelessSlot& operator=(const ModelessSlot&) = delete;
  ~ModelessSlot() { Destroy(); }

  Dialog* Get() const { return dialog_.data(); }
  bool IsOpen() const { return !dialog_.isNull(); }

  // Makes and shows the dialog when none is open; an open one is left as it is.
  template <class... Args>
  Dialog* Open(Args&&... args) {
    if (dialog_.isNull()) {
      dialog_ = new Dialog(std::forward<Args>(args)...);
      dialog_->show();
    }
    return dialog_.data();
  }

  // Closes the dialog at once, whatever it would say.
  void Destroy() {
    if (!dialog_.isNull()) delete dialog_.data();
    dialog_.clear();
  }

 private:
  QPointer<Dialog> dialog_;
};
