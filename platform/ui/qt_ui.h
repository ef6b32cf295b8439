// Ui on Qt Widgets: message boxes owned by the main window.
#pragma once

#include "platform/ui/ui.h"

class QWidget;

class QtUi : public Ui {
 public:
  explicit QtUi(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

 protected:
  void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  QWidget* owner_;
};
