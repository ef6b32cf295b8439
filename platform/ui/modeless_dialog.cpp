#include "platform/ui/modeless_dialog.h"

#include <QCloseEvent>

void ModelessDialog::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Esc closes as the close box does.
void ModelessDialog::reject() {
  if (MayClose()) QDialog::reject();
}
