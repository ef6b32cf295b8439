#include "platform/ui/qt_ui.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSpacerItem>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include <iostream>

namespace {

QString FromBytes(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Room in a title bar beside its caption: the window manager's icon and buttons (close, maximise,
// minimise) and its margins.
constexpr int kTitleBarRoom = 160;

// A box is as wide as its text; a short text with a longer caption would have the window manager cut
// the caption in its title bar. The box is made wide enough for the whole caption, in a bold font as
// title bars commonly use.
void KeepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr || box.windowTitle().isEmpty()) return;
  QFont font = box.font();
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

bool QtPlatformShowsWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

void QtUi::RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  RunQtMessageBox(Owner(), text, caption, icon);
}

void RunQtMessageBox(QWidget* owner, const std::string& text, const std::string& caption, MessageIcon icon) {
  QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case MessageIcon::Error: qtIcon = QMessageBox::Critical; break;
    case MessageIcon::Warning: qtIcon = QMessageBox::Warning; break;
    case MessageIcon::Information: qtIcon = QMessageBox::Information; break;
  }
  if (!QtPlatformShowsWindows()) {
    // Nobody could answer a box there, and the program would wait for ever: the message goes to the
    // standard error stream instead, as if OK had been pressed.
    std::cerr << caption << ": " << text << std::endl;
    return;
  }
  // Texts are bytes from files and scripts; they are shown as UTF-8.
  QMessageBox box(qtIcon, FromBytes(caption), FromBytes(text), QMessageBox::Ok, owner);
  KeepCaptionWhole(box);
  box.exec();
}

QString QtNameFilter(const std::vector<std::pair<std::string, std::string>>& filters) {
  QStringList parts;
  for (const auto& [description, patterns] : filters) {
    QStringList globs = FromBytes(patterns).split(';', Qt::SkipEmptyParts);
    // "*.*" means every file, also those without a dot.
    for (QString& glob : globs) {
      if (glob == "*.*") glob = "*";
    }
    parts << FromBytes(description) + " (" + globs.join(' ') + ")";
  }
  return parts.join(";;");
}

std::optional<std::filesystem::path> QtUi::RunFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(Owner(), FromBytes(request.title), QString::fromStdString(request.folder.string()),
                     QtNameFilter(request.filters));
  // The same dialog on every desktop, and one that a test can answer.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<RgbColor> QtUi::RunColorDialog(RgbColor initial, const std::vector<RgbColor>& custom) {
  for (std::size_t i = 0; i < custom.size() && i < 16; ++i) {
    QColorDialog::setCustomColor(static_cast<int>(i), QColor(custom[i].r, custom[i].g, custom[i].b));
  }
  // Made on the heap: when its owner (a dialog) goes while it is open, the owner deletes it.
  const QPointer<QColorDialog> dialog = new QColorDialog(QColor(initial.r, initial.g, initial.b), Owner());
  const bool accepted = dialog->exec() == QDialog::Accepted && !dialog.isNull();
  const QColor chosen = accepted ? dialog->selectedColor() : QColor();
  delete dialog.data();
  if (!chosen.isValid()) return std::nullopt;
  return RgbColor{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                  static_cast<std::uint8_t>(chosen.blue())};
}

bool QtUi::RunDeviceDialog(DeviceChoice& choice) {
  QDialog dialog(Owner());
  dialog.setWindowTitle("Select Device");
  auto* layout = new QVBoxLayout(&dialog);
  auto* windowedButton = new QRadioButton("&Windowed", &dialog);
  auto* fullScreenButton = new QRadioButton("&Fullscreen", &dialog);
  windowedButton->setChecked(choice.windowed);
  fullScreenButton->setChecked(!choice.windowed);
  layout->addWidget(windowedButton);
  layout->addWidget(fullScreenButton);
  auto* samples = new QComboBox(&dialog);
  samples->setObjectName("samples");
  samples->addItem("No multisampling", 0);
  for (int count : choice.offeredSamples) {
    samples->addItem(QString("%1 samples").arg(count), count);
    if (count == choice.samples) samples->setCurrentIndex(samples->count() - 1);
  }
  samples->setEnabled(!choice.offeredSamples.empty());
  layout->addWidget(samples);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  choice.windowed = windowedButton->isChecked();
  choice.samples = samples->currentData().toInt();
  return true;
}
