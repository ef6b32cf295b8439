/*
 * Implements EditorDialogs with Qt dialogs owned by one parent widget. The open and save dialogs
 * share one remembered path, and the text export keeps its own. Colours travel as a packed double,
 * and the style goes through OptionsDialog. Each dialog runs inside a Ui::ModalScope on ui_.
 */
#include "editor/ui/qt_editor_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

#include "editor/ui/options_dialog.h"

namespace vte {

std::optional<std::string> QtEditorDialogs::ChooseFile(FileDialogKind kind) {
  const bool exportText = kind == FileDialogKind::ExportText;
  // A reference to the remembered path for this kind: export uses lastExport_, and open and save
  // share lastVte_.
  QString& last = exportText ? lastExport_ : lastVte_;
  QFileDialog dialog(owner_);
  dialog.setAcceptMode(kind == FileDialogKind::OpenVte ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Opening requires an existing file; saving accepts any name, and the default suffix is added
  // when none is typed.
  dialog.setFileMode(kind == FileDialogKind::OpenVte ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(exportText ? "txt" : "vte");
  dialog.setNameFilter(exportText ? "*.txt" : "*.vte");
  if (exportText) dialog.setWindowTitle(QString::fromUtf8("Vantor形式で保存"));
  if (!last.isEmpty()) dialog.selectFile(last);
  Ui::ModalScope modal(ui_);
  // Cancelling, or accepting with no file, returns nullopt and keeps the remembered path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  last = dialog.selectedFiles().front();
  return last.toStdString();
}

std::optional<double> QtEditorDialogs::ChooseColor(double current) {
  QColor initial = Qt::white;
  // -1 means no colour yet, and the dialog then starts at white.
  if (current != -1) {
    const Rgb rgb = SplitColor(current);
    initial = QColor(rgb.red, rgb.green, rgb.blue);
  }
  Ui::ModalScope modal(ui_);
  const QColor color = QColorDialog::getColor(initial, owner_);
  if (!color.isValid()) return std::nullopt;
  // Packs red in the low byte, then green, then blue. For example, (255, 128, 0) gives 255 +
  // 128·256 = 33023.
  return static_cast<double>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

std::optional<int> QtEditorDialogs::ChooseCodeStyle(int current) {
  OptionsDialog dialog(current, owner_);
  Ui::ModalScope modal(ui_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Style();
}

void QtEditorDialogs::ShowMessage(const std::string& text) { ui_.ShowMessage(text, kProgramTitle, MessageIcon::None); }

}  // namespace vte
