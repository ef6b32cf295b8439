// The Setting dialog: the fog distance in five steps and the fog colour. Modeless.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/modeless_dialog.h"

class Ui;
struct AppSettings;

// The fog distance of a trackbar step (0 to 4: 300, 600, 1200, 2400, 4800).
float FogLevelOfStep(int step);
// The first step whose distance is at least `level`; a level beyond the last step shows the last.
int FogStepOfLevel(float level);
// The fog colour as six hexadecimal digits, blue first ("FFE6C8" for 200, 230, 255).
std::string FogColorText(const float color[3]);

class SettingDialog : public ModelessDialog {
 public:
  SettingDialog(Ui& ui, AppSettings& settings);
  int Step() const;
  void SetStep(int step);  // as the user moves the trackbar
  std::string ColorText() const;
  void ChooseColor();      // the Set button

 private:
  Ui& ui_;
  AppSettings& settings_;
  class QSlider* level_;
  class QLabel* color_;
  bool colorDialogOpen_ = false;
};
