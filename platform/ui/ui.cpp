#include "platform/ui/ui.h"

void Ui::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  ModalScope scope(*this);
  RunMessageBox(text, caption.empty() ? std::string("Error") : caption, icon);
}
