// The main window's commands without the window: picking with the current tool, storing the panel
// values and key amounts, colours, the file commands and the options. Dialogs and boxes come through
// EditorDialogs, so that the rules can be run without a display.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "editor/editor_state.h"

namespace vte {

enum class FileDialogKind { OpenVte, SaveVte, ExportText };

class EditorDialogs {
 public:
  virtual ~EditorDialogs() = default;
  // A file chosen in the dialog of that kind, nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(FileDialogKind kind) = 0;
  // A colour value 0x00BBGGRR, nothing when cancelled.
  virtual std::optional<double> ChooseColor(double current) = 0;
  // The options dialog: the style chosen with OK, nothing with Cancel.
  virtual std::optional<int> ChooseCodeStyle(int current) = 0;
  // A message box with OK only; an empty caption is the program's own title.
  virtual void ShowMessage(const std::string& text) = 0;
};

// The panels' texts for a chip: info 0..7 and the key amounts 0..9.
struct ChipInfoTexts {
  std::array<std::string, 8> info;
  std::array<std::string, kKeyAmountCount> keyAngle;
  std::array<std::string, kKeyAmountCount> keyPower;
};
ChipInfoTexts ShowChipInfo(const ChipStat& chip);

// Selects the chip of the subtree with that number; deleted chips are never selected.
void MakeFocus(EditorState& state, std::int32_t num, const ChipRef& chip);

class EditorCommands {
 public:
  EditorCommands(EditorState& state, EditorDialogs& dialogs) : state_(state), dialogs_(dialogs) {}

  // A palette button: the tool becomes its index.
  void SelectTool(int index) { state_.mode = index; }

  // A click on the view that hit the mesh named `name` (nothing: beside every mesh). True when the
  // view is to be rebuilt and the panels refilled.
  bool Pick(std::optional<std::int32_t> name);

  // The 設定 buttons: values from info 0..7, key amounts from the key boxes (toolkit's Val rule).
  void StoreValues(const std::array<std::string, 8>& info);
  void StoreKeys(const std::array<std::string, kKeyAmountCount>& keyAngle,
                 const std::array<std::string, kKeyAmountCount>& keyPower);
  // 色設定 and デフォルト色; false when the colour dialog was cancelled.
  bool ChooseColor();
  void DefaultColor();

  // File menu. Open returns true when the model was replaced.
  void SaveVte();
  bool OpenVte();
  void ExportAs();
  void ExportOver();
  void Options();

  // The export to a path (with the chip count warning); false when the file cannot be written.
  bool ExportTo(const std::string& path);

 private:
  EditorState& state_;
  EditorDialogs& dialogs_;
};

}  // namespace vte
