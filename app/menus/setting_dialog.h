// The Setting dialog: the fog distance in five steps and the fog colour, shown in a SettingDialogView
// (the Qt window in the program, a fake in tests). Modeless: each opening shows a fresh window, which
// the dialog keeps, shown or closed, until the next opening or Destroy().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/setting_dialog_view.h"

class Ui;
struct AppSettings;

// The fog distance of a trackbar step (0 to 4: 300, 600, 1200, 2400, 4800).
float FogLevelOfStep(int step);
// The first step whose distance is at least `level`; a level beyond the last step shows the last.
int FogStepOfLevel(float level);
// The fog colour as six hexadecimal digits, blue first ("FFE6C8" for 200, 230, 255).
std::string FogColorText(const float color[3]);

class SettingDialog : private SettingDialogListener {
 public:
  using MakeView = std::function<std::unique_ptr<SettingDialogView>()>;

  explicit SettingDialog(MakeView makeView) : makeView_(std::move(makeView)) {}
  // The window keeps a pointer to the dialog as its listener.
  SettingDialog(const SettingDialog&) = delete;
  SettingDialog& operator=(const SettingDialog&) = delete;

  // Shows a window with the step of `settings.fogLevel` and the text of g_Camera.fogColor when none is open;
  // an open one is left as it is. A move of the trackbar sets `settings.fogLevel` (a level between
  // steps stays until then); Set chooses g_Camera.fogColor in `ui`'s colour dialog, and the window does not
  // close while that is open.
  void Open(Ui& ui, AppSettings& settings);
  bool IsOpen() const { return view_ != nullptr && view_->IsOpen(); }
  // Closes the window at once.
  void Destroy() { view_.reset(); }
  SettingDialogView* View() const { return view_.get(); }

 private:
  void StepMoved(int step) override;
  void SetPressed() override;
  bool MayClose() const override { return !colorDialogOpen_; }

  MakeView makeView_;
  Ui* ui_ = nullptr;
  AppSettings* settings_ = nullptr;
  std::unique_ptr<SettingDialogView> view_;
  bool colorDialogOpen_ = false;
};
