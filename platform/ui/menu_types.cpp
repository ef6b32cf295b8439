#include "platform/ui/menu_types.h"

#include <QtCore/qnamespace.h>

std::uint16_t FindAccelerator(std::span<const Accelerator> table, int key, std::uint8_t modifiers, bool keypad) {
  // The keypad's Enter is the same virtual key as the main Enter; other keypad keys (digits) are not
  // the main row's keys.
  if (key == Qt::Key_Enter) {
    key = Qt::Key_Return;
    keypad = false;
  }
  if (keypad) return 0;
  for (const Accelerator& entry : table) {
    if (entry.key == key && entry.modifiers == modifiers) return entry.command;
  }
  return 0;
}
