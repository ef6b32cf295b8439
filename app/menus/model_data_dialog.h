// The Model-Data dialog: a summary line of the loaded model and the text of its model file. Modeless.
#pragma once

#include <string>

#include "platform/ui/modeless_dialog.h"

// Largest text the dialog shows, in bytes; a longer model file is cut at a whole line.
inline constexpr std::size_t kModelDataTextMax = 65535;
// Longest piece of a line; longer lines show in pieces of this length, each on its own line.
inline constexpr std::size_t kModelDataLineMax = 255;

// The model file's text as the dialog shows it: lines ended by CR LF, without the file's own line
// ends (LF or CR LF), at most kModelDataTextMax bytes. Empty when the file does not open.
std::string ModelDataText(const std::string& path);
// "name  Chips=n (Cowl=c), Weight=m" of model 0's tree.
std::string ModelDataSummary(const std::string& modelName);

class ModelDataDialog : public ModelessDialog {
 public:
  ModelDataDialog();
  std::string Summary() const;
  std::string Text() const;

 private:
  class QLabel* summary_;
  class QPlainTextEdit* text_;
};
