/*
 * Checks that FindAccelerator returns a table entry's command only when both key and modifiers
 * match exactly, and 0 when nothing matches. It also checks that the keypad flag separates keypad
 * digits from the digit row, while keypad Enter still reaches the Alt+Return entry.
 */
#include "platform/ui/menu_types.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

TEST(FindAccelerator, MatchesKeyAndExactModifiers) {
  const Accelerator table[] = {
      {Qt::Key_O, kModCtrl, 40014},
      {Qt::Key_F4, kModNone, 40013},
      {Qt::Key_F4, kModCtrl, 40109},
      {Qt::Key_1, kModNone, 40028},
      {Qt::Key_Return, kModAlt, 40003},
  };
  const struct {
    const char* name;
    int key;
    std::uint8_t modifiers;
    bool keypad;
    std::uint16_t command;
  } cases[] = {
      {"Ctrl+O", Qt::Key_O, kModCtrl, false, 40014},
      {"O alone", Qt::Key_O, kModNone, false, 0},
      {"Ctrl+Shift+O is another key", Qt::Key_O, kModCtrl | kModShift, false, 0},
      {"F4 and Ctrl+F4 differ", Qt::Key_F4, kModNone, false, 40013},
      {"Ctrl+F4", Qt::Key_F4, kModCtrl, false, 40109},
      {"digit row 1", Qt::Key_1, kModNone, false, 40028},
      {"keypad 1 is not the digit row", Qt::Key_1, kModNone, true, 0},
      {"Alt+Enter", Qt::Key_Return, kModAlt, false, 40003},
      {"Alt+keypad Enter", Qt::Key_Enter, kModAlt, true, 40003},
      {"Enter without Alt", Qt::Key_Return, kModNone, false, 0},
  };
  // The table has no keypad column, so these cases show how the keypad flag is handled: keypad 1
  // finds nothing, and keypad Enter matches Return.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindAccelerator(table, c.key, c.modifiers, c.keypad), c.command);
  }
}
