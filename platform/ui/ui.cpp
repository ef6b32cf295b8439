/*
 * Wraps every dialog in a ModalScope and applies the rules that hold for all backends: the default
 * caption, cancels returned as empty results, and default file extensions.
 */
#include "platform/ui/ui.h"

void Ui::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  ModalScope scope(*this);
  RunMessageBox(text, caption.empty() ? std::string("Error") : caption, icon);
}

std::optional<std::filesystem::path> Ui::ChooseFile(const FileDialogRequest& request) {
  ModalScope scope(*this);
  std::optional<std::filesystem::path> file = RunFileDialog(request);
  // A backend that returns an empty path counts as a cancel.
  if (file && file->empty()) return std::nullopt;
  if (file) *file = WithDefaultExtension(*file, request.defaultExtension);
  return file;
}

RgbColor Ui::ChooseColor(RgbColor initial, const std::vector<RgbColor>& custom) {
  ModalScope scope(*this);
  return RunColorDialog(initial, custom).value_or(initial);
}

bool Ui::ChooseDevice(DeviceChoice& choice) {
  ModalScope scope(*this);
  // The backend edits a copy, so a cancel leaves the caller's choice untouched.
  DeviceChoice edited = choice;
  if (!RunDeviceDialog(edited)) return false;
  choice = edited;
  return true;
}

std::filesystem::path WithDefaultExtension(const std::filesystem::path& file, const std::string& defaultExtension) {
  if (file.has_extension() || defaultExtension.empty() || !file.has_filename()) return file;
  // Only the first entry of the list is used: "txt;VTD" turns "notes" into "notes.txt", while a
  // list that starts with ';' adds nothing.
  const std::string first = defaultExtension.substr(0, defaultExtension.find(';'));
  if (first.empty()) return file;
  std::filesystem::path named = file;
  named += "." + first;
  return named;
}
