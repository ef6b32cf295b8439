// The main window's command rules.
#include "editor/editor_commands.h"

#include "editor/editor_options.h"
#include "editor/model_export.h"
#include "editor/number_text.h"
#include "editor/vte_file.h"

namespace vte {

// Turns the window's events into changes of the shared EditorState and fills the panels from the
// selected chip. Pick reads the current tool in mode and adds, pastes, selects, deletes, cuts or
// copies chips, while StoreValues, StoreKeys and the colour commands write into the selection,
// nowFocus. Every dialog goes through EditorDialogs, and a cancelled dialog leaves the state as it
// was. OpenVte replaces the root, the selection and the counter together, and a successful export
// remembers its path so ExportOver can reuse it.
ChipInfoTexts ShowChipInfo(const ChipStat& c) {
  ChipInfoTexts texts;
  const double values[8] = {c.Angle, c.MaxAngle, c.MaxPower, c.MinAngle, c.MinPower, c.StepAngle, c.StepPower, c.Power};
  for (std::size_t i = 0; i < texts.info.size(); ++i) texts.info[i] = FormatShownNumber(values[i]);
  for (int k = 0; k < kKeyAmountCount; ++k) {
    texts.keyAngle[static_cast<std::size_t>(k)] = std::to_string(c.GetKeyAngle(k));
    texts.keyPower[static_cast<std::size_t>(k)] = std::to_string(c.GetKeyPower(k));
  }
  return texts;
}

// The walk never stops early, so if several live chips carried the number, the last one in
// pre-order would win; when none matches, nowFocus stays as it was.
void MakeFocus(EditorState& state, std::int32_t num, const ChipRef& chip) {
  if (chip->Num == num && !chip->IsDeleted()) state.nowFocus = chip;
  for (const ChipRef& child : chip->ChildList()) MakeFocus(state, num, child);
}

bool EditorCommands::Pick(std::optional<std::int32_t> name) {
  if (!name) return false;
  const std::int32_t n = *name;
  ChipStat& focus = *state_.nowFocus;
  // Markers stand for the four sides of the selected chip: name 3 gives side 1, West.
  if (n >= kFirstMarkerNumber && n <= kLastMarkerNumber) {
    const int side = n - kFirstMarkerNumber;
    // Tools below 10 are chip types, so the mode becomes the new chip's type; the mode stays, so
    // further chips of that type can be added.
    if (state_.mode < kToolDelete) {
      state_.nowFocus = focus.AddChild(state_.chipNum, state_.mode, side);
    } else if (state_.mode == kToolPaste) {
      if (!state_.clipChip) return false;  // nothing was copied
      // The side is set on the clipboard chip before cloning so the copy carries it; the clone
      // takes fresh numbers, so pasting the same clipboard twice never repeats numbers.
      state_.clipChip->Vec = side;
      ChipRef copy = state_.clipChip->CloneObject(state_.chipNum);
      // A copy of the whole model hangs on a side like any chip: its core becomes a plain chip.
      if (copy->ChipType == kTypeCore) copy->ChipType = kTypeChip;
      state_.nowFocus = focus.AddChildChip(copy);
      state_.mode = 0;
    }
    return true;
  }
  // Name 1 is the core and names above 5 are chips; a name of 0 or below reaches the last return
  // and changes nothing.
  if (n == kCoreNumber || n > kLastMarkerNumber) {
    if (state_.mode < kToolDelete) {
      MakeFocus(state_, n, state_.mapStat);
    } else if (state_.mode == kToolDelete || state_.mode == kToolCut) {
      ChipStat* chip = state_.mapStat->SerchChip(n);
      // The core can be neither deleted nor cut, and a number not found refuses the pick, so
      // nothing is redrawn.
      if (n == kCoreNumber || chip == nullptr) return false;
      // The clone is taken before Del so the clipboard keeps the live types; its new numbers
      // differ from those the deleted chips still hold.
      if (state_.mode == kToolCut) state_.clipChip = chip->CloneObject(state_.chipNum);
      chip->Del();
      // The selection goes back to the core, since the deleted chip may have been the selection or
      // one of its ancestors.
      state_.nowFocus = state_.mapStat;
      state_.mode = 0;
    } else if (state_.mode == kToolCopy) {
      ChipStat* chip = state_.mapStat->SerchChip(n);
      if (chip == nullptr) return false;
      state_.clipChip = chip->CloneObject(state_.chipNum);
      state_.mode = 0;
    }
    return true;
  }
  return true;
}

// The info order is Angle, MaxAngle, MaxPower, MinAngle, MinPower, StepAngle, StepPower, Power,
// the same as ShowChipInfo's array; text with no number stores 0.
void EditorCommands::StoreValues(const std::array<std::string, 8>& info) {
  ChipStat& c = *state_.nowFocus;
  c.Angle = ValNumber(info[0]);
  c.Power = ValNumber(info[7]);
  c.MaxAngle = ValNumber(info[1]);
  c.MaxPower = ValNumber(info[2]);
  c.MinAngle = ValNumber(info[3]);
  c.MinPower = ValNumber(info[4]);
  c.StepAngle = ValNumber(info[5]);
  c.StepPower = ValNumber(info[6]);
}

// Amounts are stored as typed and rounded only when read, so a typed 2.5 reads back as 2 (half to
// even).
void EditorCommands::StoreKeys(const std::array<std::string, kKeyAmountCount>& keyAngle,
                               const std::array<std::string, kKeyAmountCount>& keyPower) {
  for (int k = 0; k < kKeyAmountCount; ++k) {
    state_.nowFocus->SetKeyAngle(k, ValNumber(keyAngle[static_cast<std::size_t>(k)]));
    state_.nowFocus->SetKeyPower(k, ValNumber(keyPower[static_cast<std::size_t>(k)]));
  }
}

bool EditorCommands::ChooseColor() {
  const auto color = dialogs_.ChooseColor(state_.nowFocus->Color);
  if (!color) return false;
  state_.nowFocus->Color = *color;
  return true;
}

void EditorCommands::DefaultColor() { state_.nowFocus->Color = -1; }

void EditorCommands::SaveVte() {
  const auto path = dialogs_.ChooseFile(FileDialogKind::SaveVte);
  if (!path) return;
  // The counter's last number is saved with the tree so that OpenVte can restore it.
  WriteTextFile(*path, WriteVteText(*state_.mapStat, state_.chipNum.last));
}

bool EditorCommands::OpenVte() {
  const auto path = dialogs_.ChooseFile(FileDialogKind::OpenVte);
  if (!path) return false;
  VteModel model = ReadVteFile(*path);
  if (model.status != VteStatus::Ok) {
    // A wrong tag or a refused file: the box says why, and the model stays as it was.
    dialogs_.ShowMessage(VteRefusalText(model));
    return false;
  }
  // The clipboard and the tool are kept, so a chip copied from the old model can still be pasted
  // into the new one.
  state_.mapStat = model.root;
  state_.nowFocus = model.root;
  state_.chipNum.last = model.chipNum;
  return true;
}

bool EditorCommands::ExportTo(const std::string& path) {
  const ExportedModel model = ExportModel(*state_.mapStat, state_.codeStyle);
  // The warning only informs: the text is still written.
  if (model.TooManyChips()) dialogs_.ShowMessage(kTooManyChipsMessage);
  return WriteTextFile(path, model.text);
}

void EditorCommands::ExportAs() {
  const auto path = dialogs_.ChooseFile(FileDialogKind::ExportText);
  if (!path) return;
  // A failed write keeps the previous path for ExportOver.
  if (ExportTo(*path)) state_.exportPath = *path;
}

void EditorCommands::ExportOver() {
  // Before the first export there is no path, so the dialog asks for one.
  if (state_.exportPath.empty()) {
    ExportAs();
    return;
  }
  ExportTo(state_.exportPath);
}

void EditorCommands::Options() {
  const auto style = dialogs_.ChooseCodeStyle(state_.codeStyle);
  if (!style) return;
  WriteCodeStyle(state_.iniPath, *style);  // a failed write still changes the running program's style
  state_.codeStyle = *style;
}

}  // namespace vte
