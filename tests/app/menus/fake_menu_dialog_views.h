// Fakes of the Model-Data and Setting dialogs' windows for the dialogs' logic tests: they keep what
// the logic showed and act as the user would (move the trackbar, press Set, close).
#pragma once

#include <string>

#include "platform/ui/model_data_dialog_view.h"
#include "platform/ui/setting_dialog_view.h"

class FakeModelDataView : public ModelDataDialogView {
 public:
  void Show(const std::string& s, const std::string& t) override {
    summary = s;
    text = t;
    ++shown;
    open = true;
  }
  bool IsOpen() const override { return open; }

  std::string summary, text;
  int shown = 0;
  bool open = false;
};

class FakeSettingView : public SettingDialogView {
 public:
  void SetListener(SettingDialogListener* l) override { listener = l; }
  void SetStep(int s) override { step = s; }
  void SetColorText(const std::string& t) override { colorText = t; }
  void Show() override {
    ++shown;
    open = true;
  }
  bool IsOpen() const override { return open; }

  // The user's actions.
  void MoveStep(int s) {
    step = s;
    listener->StepMoved(s);
  }
  void PressSet() { listener->SetPressed(); }
  bool Close() {
    if (!listener->MayClose()) return false;
    open = false;
    return true;
  }

  SettingDialogListener* listener = nullptr;
  int step = -1;
  std::string colorText;
  int shown = 0;
  bool open = false;
};
