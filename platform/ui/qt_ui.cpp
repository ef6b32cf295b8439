#include "platform/ui/qt_ui.h"

#include <QMessageBox>
#include <QString>

void QtUi::RunMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case MessageIcon::Error: qtIcon = QMessageBox::Critical; break;
    case MessageIcon::Warning: qtIcon = QMessageBox::Warning; break;
    case MessageIcon::Information: qtIcon = QMessageBox::Information; break;
  }
  // Texts are bytes from files and scripts; they are shown as UTF-8.
  QMessageBox box(qtIcon, QString::fromUtf8(caption.data(), static_cast<int>(caption.size())),
                  QString::fromUtf8(text.data(), static_cast<int>(text.size())), QMessageBox::Ok, owner_);
  box.exec();
}
