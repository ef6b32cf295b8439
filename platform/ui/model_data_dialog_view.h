// What the Model-Data dialog's logic needs of its window: show a summary line and a text, and say
// whether the window is still open. The window's own Close button and close box only close it. The Qt
// window implements it; tests use a fake.
#pragma once

#include <memory>
#include <string>

class ModelDataDialogView {
 public:
  virtual ~ModelDataDialogView() = default;
  // Fills the window and shows it; `text` is lines ended by '\n', shown unwrapped in a fixed font.
  virtual void Show(const std::string& summary, const std::string& text) = 0;
  // Shown and not closed since.
  virtual bool IsOpen() const = 0;
};

// The program's Qt window.
std::unique_ptr<ModelDataDialogView> NewModelDataWindow();
