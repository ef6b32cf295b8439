// The table of keys by position: key code, Linux input event code, Qt key on a US layout, name.
#include "platform/input/key_code.h"

#include <QKeyEvent>

#include <array>
#include <cstdio>

namespace {

// One row of the table, matched by a linear search that returns the first row equal on the field
// asked for. A qtKey of 0 marks a key with no Qt fallback (Right Shift, the numpad digits), so
// such a key is found only through its scan code.
struct KeyInfo {
  KeyCode code;
  uint16_t linuxCode;  // KEY_* of the Linux input layer
  int qtKey;
  const char* name;
};

// For the main block the Linux input code equals the set-1 scan code; the extended keys differ.
constexpr KeyInfo kKeys[] = {
    {0x01, 1, Qt::Key_Escape, "Esc"},
    {0x02, 2, Qt::Key_1, "1"},
    {0x03, 3, Qt::Key_2, "2"},
    {0x04, 4, Qt::Key_3, "3"},
    {0x05, 5, Qt::Key_4, "4"},
    {0x06, 6, Qt::Key_5, "5"},
    {0x07, 7, Qt::Key_6, "6"},
    {0x08, 8, Qt::Key_7, "7"},
    {0x09, 9, Qt::Key_8, "8"},
    {0x0A, 10, Qt::Key_9, "9"},
    {0x0B, 11, Qt::Key_0, "0"},
    {0x0C, 12, Qt::Key_Minus, "Minus"},
    {0x0D, 13, Qt::Key_Equal, "Equals"},
    {0x0E, 14, Qt::Key_Backspace, "Backspace"},
    {0x0F, 15, Qt::Key_Tab, "Tab"},
    {0x10, 16, Qt::Key_Q, "Q"},
    {0x11, 17, Qt::Key_W, "W"},
    {0x12, 18, Qt::Key_E, "E"},
    {0x13, 19, Qt::Key_R, "R"},
    {0x14, 20, Qt::Key_T, "T"},
    {0x15, 21, Qt::Key_Y, "Y"},
    {0x16, 22, Qt::Key_U, "U"},
    {0x17, 23, Qt::Key_I, "I"},
    {0x18, 24, Qt::Key_O, "O"},
    {0x19, 25, Qt::Key_P, "P"},
    {0x1A, 26, Qt::Key_BracketLeft, "Left bracket"},
    {0x1B, 27, Qt::Key_BracketRight, "Right bracket"},
    {0x1C, 28, Qt::Key_Return, "Enter"},
    {0x1D, 29, Qt::Key_Control, "Left Ctrl"},
    {0x1E, 30, Qt::Key_A, "A"},
    {0x1F, 31, Qt::Key_S, "S"},
    {0x20, 32, Qt::Key_D, "D"},
    {0x21, 33, Qt::Key_F, "F"},
    {0x22, 34, Qt::Key_G, "G"},
    {0x23, 35, Qt::Key_H, "H"},
    {0x24, 36, Qt::Key_J, "J"},
    {0x25, 37, Qt::Key_K, "K"},
    {0x26, 38, Qt::Key_L, "L"},
    {0x27, 39, Qt::Key_Semicolon, "Semicolon"},
    {0x28, 40, Qt::Key_Apostrophe, "Apostrophe"},
    {0x29, 41, Qt::Key_QuoteLeft, "Grave"},
    {0x2A, 42, Qt::Key_Shift, "Left Shift"},
    {0x2B, 43, Qt::Key_Backslash, "Backslash"},
    {0x2C, 44, Qt::Key_Z, "Z"},
    {0x2D, 45, Qt::Key_X, "X"},
    {0x2E, 46, Qt::Key_C, "C"},
    {0x2F, 47, Qt::Key_V, "V"},
    {0x30, 48, Qt::Key_B, "B"},
    {0x31, 49, Qt::Key_N, "N"},
    {0x32, 50, Qt::Key_M, "M"},
    {0x33, 51, Qt::Key_Comma, "Comma"},
    {0x34, 52, Qt::Key_Period, "Period"},
    {0x35, 53, Qt::Key_Slash, "Slash"},
    {0x36, 54, 0, "Right Shift"},
    {0x37, 55, Qt::Key_Asterisk, "Num *"},
    {0x38, 56, Qt::Key_Alt, "Left Alt"},
    {0x39, 57, Qt::Key_Space, "Space"},
    {0x3A, 58, Qt::Key_CapsLock, "Caps Lock"},
    {0x3B, 59, Qt::Key_F1, "F1"},
    {0x3C, 60, Qt::Key_F2, "F2"},
    {0x3D, 61, Qt::Key_F3, "F3"},
    {0x3E, 62, Qt::Key_F4, "F4"},
    {0x3F, 63, Qt::Key_F5, "F5"},
    {0x40, 64, Qt::Key_F6, "F6"},
    {0x41, 65, Qt::Key_F7, "F7"},
    {0x42, 66, Qt::Key_F8, "F8"},
    {0x43, 67, Qt::Key_F9, "F9"},
    {0x44, 68, Qt::Key_F10, "F10"},
    {0x45, 69, Qt::Key_NumLock, "Num Lock"},
    {0x46, 70, Qt::Key_ScrollLock, "Scroll Lock"},
    {0x47, 71, 0, "Num 7"},
    {0x48, 72, 0, "Num 8"},
    {0x49, 73, 0, "Num 9"},
    {0x4A, 74, 0, "Num -"},
    {0x4B, 75, 0, "Num 4"},
    {0x4C, 76, 0, "Num 5"},
    {0x4D, 77, 0, "Num 6"},
    {0x4E, 78, Qt::Key_Plus, "Num +"},
    {0x4F, 79, 0, "Num 1"},
    {0x50, 80, 0, "Num 2"},
    {0x51, 81, 0, "Num 3"},
    {0x52, 82, 0, "Num 0"},
    {0x53, 83, 0, "Num ."},
    {0x56, 86, Qt::Key_Less, "OEM 102"},
    {0x57, 87, Qt::Key_F11, "F11"},
    {0x58, 88, Qt::Key_F12, "F12"},
    {0x64, 183, Qt::Key_F13, "F13"},
    {0x65, 184, Qt::Key_F14, "F14"},
    {0x66, 185, Qt::Key_F15, "F15"},
    {0x8D, 117, 0, "Num ="},
    {0x9C, 96, Qt::Key_Enter, "Num Enter"},
    {0x9D, 97, 0, "Right Ctrl"},
    {0xB5, 98, 0, "Num /"},
    {0xB7, 99, Qt::Key_Print, "Print Screen"},
    {0xB8, 100, Qt::Key_AltGr, "Right Alt"},
    {0xC5, 119, Qt::Key_Pause, "Pause"},
    {0xC7, 102, Qt::Key_Home, "Home"},
    {0xC8, 103, Qt::Key_Up, "Up arrow"},
    {0xC9, 104, Qt::Key_PageUp, "Page Up"},
    {0xCB, 105, Qt::Key_Left, "Left arrow"},
    {0xCD, 106, Qt::Key_Right, "Right arrow"},
    {0xCF, 107, Qt::Key_End, "End"},
    {0xD0, 108, Qt::Key_Down, "Down arrow"},
    {0xD1, 109, Qt::Key_PageDown, "Page Down"},
    {0xD2, 110, Qt::Key_Insert, "Insert"},
    {0xD3, 111, Qt::Key_Delete, "Delete"},
    {0xDB, 125, Qt::Key_Meta, "Left Windows"},
    {0xDC, 126, 0, "Right Windows"},
    {0xDD, 127, Qt::Key_Menu, "Application"},
};

// Native codes are Linux codes shifted up by this: native 9 gives Linux 1 (Esc), and native 111
// gives Linux 103 (Up arrow, key code 0xC8).
constexpr uint32_t kXkbOffset = 8;  // X11 and Wayland add 8 to the Linux input code

}  // namespace

// "xcb" is Qt's X11 plugin, and any name starting with "wayland" also counts. Every other platform
// gets kNone, so its keys are found only through the layout-dependent Qt key.
ScanCodeKind ScanCodeKindForPlatform(std::string_view platformName) {
  return platformName == "xcb" || platformName.starts_with("wayland") ? ScanCodeKind::kXkb
                                                                      : ScanCodeKind::kNone;
}

// Native codes of 8 or less are refused before the subtraction, which on an unsigned value would
// otherwise wrap to a huge number. A Linux code that is missing from the table, such as a
// multimedia key, gives kNoKey.
KeyCode KeyCodeFromScanCode(uint32_t nativeScanCode, ScanCodeKind kind) {
  if (kind != ScanCodeKind::kXkb || nativeScanCode <= kXkbOffset) return kNoKey;
  const uint32_t linuxCode = nativeScanCode - kXkbOffset;
  for (const KeyInfo& key : kKeys) {
    if (key.linuxCode == linuxCode) return key.code;
  }
  return kNoKey;
}

// 0 is refused first because many rows hold 0 as their qtKey. Without this check, Qt key 0 would
// match the first such row and return Right Shift (0x36).
KeyCode KeyCodeFromQtKey(int qtKey) {
  if (qtKey == 0) return kNoKey;
  for (const KeyInfo& key : kKeys) {
    if (key.qtKey == qtKey) return key.code;
  }
  return kNoKey;
}

// The position wins whenever the scan code is known. The Qt key is consulted only for an unknown
// code or under kNone, where keys whose rows have qtKey 0 (for example Num 7) give kNoKey.
KeyCode KeyCodeFromKeyEvent(const QKeyEvent& event, ScanCodeKind kind) {
  const KeyCode byPosition = KeyCodeFromScanCode(event.nativeScanCode(), kind);
  return byPosition != kNoKey ? byPosition : KeyCodeFromQtKey(event.key());
}

// A code missing from the table is formatted in hex, so 0x54 becomes "Key 0x54". That is 8
// characters plus the terminator, well within the 16-byte buffer; KeyCode is promoted to int for
// %02X.
std::string KeyCodeName(KeyCode code) {
  for (const KeyInfo& key : kKeys) {
    if (key.code == code) return key.name;
  }
  char text[16];
  std::snprintf(text, sizeof text, "Key 0x%02X", code);
  return text;
}
