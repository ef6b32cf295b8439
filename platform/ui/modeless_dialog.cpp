#include "platform/ui/modeless_dialog.h"

#include <QCloseEvent>

void ModelessDialog::closeEvent(QCloseEvent* event) {
  if (canClose && !canClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
