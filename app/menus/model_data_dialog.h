// The Model-Data dialog: a summary line of the loaded model and the text of its model file, shown in a
// ModelDataDialogView (the Qt window in the program, a fake in tests). Modeless: each opening shows a
// fresh window, which the dialog keeps, shown or closed, until the next opening or Destroy().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/model_data_dialog_view.h"

// Largest text the dialog shows, in bytes; a longer model file is cut at a whole line.
inline constexpr std::size_t kModelDataTextMax = 65535;
// Longest piece of a line; longer lines show in pieces of this length, each on its own line.
inline constexpr std::size_t kModelDataLineMax = 255;

// The model file's text as the dialog shows it: lines ended by CR LF, without the file's own line
// ends (LF or CR LF), at most kModelDataTextMax bytes. Empty when the file does not open.
std::string ModelDataText(const std::string& path);
// "name  Chips=n (Cowl=c), Weight=m" of model 0's tree.
std::string ModelDataSummary(const std::string& modelName);

class ModelDataDialog {
 public:
  using MakeView = std::function<std::unique_ptr<ModelDataDialogView>()>;

  explicit ModelDataDialog(MakeView makeView) : makeView_(std::move(makeView)) {}

  // Shows a window with the summary and the text of the loaded model (g_ProgramPaths.modelName,
  // g_ProgramPaths.modelPath) when none is open; an open one is left as it is.
  void Open();
  bool IsOpen() const { return view_ != nullptr && view_->IsOpen(); }
  // Closes the window at once.
  void Destroy() { view_.reset(); }
  ModelDataDialogView* View() const { return view_.get(); }

 private:
  MakeView makeView_;
  std::unique_ptr<ModelDataDialogView> view_;
};
