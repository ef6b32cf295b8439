// What the Setting dialog's logic needs of its window: the trackbar's step and the colour text shown,
// whether the window is still open, and the user's actions through a listener. The window's OK button
// and close box close it when the listener allows. The Qt window implements it; tests use a fake.
#pragma once

#include <memory>
#include <string>

class QWidget;

// The user's actions in the Setting dialog.
class SettingDialogListener {
 public:
  virtual void StepMoved(int step) = 0;  // the user moved the trackbar to `step`
  virtual void SetPressed() = 0;         // the "Set" button (fog colour)
  virtual bool MayClose() const = 0;     // asked before any close; false keeps the dialog open

 protected:
  ~SettingDialogListener() = default;
};

class SettingDialogView {
 public:
  virtual ~SettingDialogView() = default;
  virtual void SetListener(SettingDialogListener* listener) = 0;
  // Puts the trackbar at `step` (0 to 4) without telling the listener: only the user's moves count.
  virtual void SetStep(int step) = 0;
  virtual void SetColorText(const std::string& text) = 0;
  virtual void Show() = 0;
  // Shown and not closed since.
  virtual bool IsOpen() const = 0;
  // The window that owns the boxes the dialog opens (its own); none without a real window.
  virtual QWidget* BoxOwner() { return nullptr; }
};

// The program's Qt window.
std::unique_ptr<SettingDialogView> NewSettingWindow();
