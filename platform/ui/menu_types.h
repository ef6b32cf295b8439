// The shapes of a menu bar and an accelerator table as the program's resources describe them.
// The windows build their menus (menu_bar.h) and match their keys from these tables.
#pragma once

#include <cstdint>
#include <span>

enum class MenuEntryKind : std::uint8_t {
  PopupBegin,  // a menu of the bar (or a submenu) starts; text is its title
  PopupEnd,
  Item,        // a command; text may hold "\t" and the key shown for it
  CheckItem,   // a command with a check mark
  Separator,
};

struct MenuEntry {
  MenuEntryKind kind;
  std::uint16_t command;
  const char* text;
};

// Modifier bits of an accelerator; exactly these must be held.
enum AcceleratorModifier : std::uint8_t { kModNone = 0, kModCtrl = 1, kModAlt = 2, kModShift = 4 };

// key is a Qt::Key value of the key's unshifted meaning on a US layout.
struct Accelerator {
  int key;
  std::uint8_t modifiers;
  std::uint16_t command;
};

// The command of the first entry that matches the key and exactly the modifiers, or 0. A keypad key
// matches only when the table names a keypad-free key that the keypad also has (Enter).
std::uint16_t FindAccelerator(std::span<const Accelerator> table, int key, std::uint8_t modifiers, bool keypad);
