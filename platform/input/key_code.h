// Keyboard keys by their position on the keyboard. A key code is the PC keyboard's set-1 scan code,
// with 0x80 added for the extended keys (arrows, the right-hand modifiers, the navigation block): the
// numbering the simulator's key bindings are written in, so that "Button 0" is the Up arrow (0xC8) on
// every layout. Qt key events are turned into key codes through the native scan code, so a French or
// German layout does not move the keys; the Qt key is only a fallback where a platform gives none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QKeyEvent;

using KeyCode = uint8_t;
constexpr KeyCode kNoKey = 0;

// A few codes that the default bindings and the tests name.
constexpr KeyCode kKeyEscape = 0x01;
constexpr KeyCode kKeyQ = 0x10;
constexpr KeyCode kKeyW = 0x11;
constexpr KeyCode kKeyA = 0x1E;
constexpr KeyCode kKeyZ = 0x2C;
constexpr KeyCode kKeyM = 0x32;
constexpr KeyCode kKeyLeftControl = 0x1D;
constexpr KeyCode kKeyO = 0x18;
constexpr KeyCode kKeyF3 = 0x3D;
constexpr KeyCode kKeyUp = 0xC8;
constexpr KeyCode kKeyLeft = 0xCB;
constexpr KeyCode kKeyRight = 0xCD;
constexpr KeyCode kKeyDown = 0xD0;

// How a platform numbers its native scan codes.
enum class ScanCodeKind : uint8_t {
  kNone,  // no usable scan code: fall back to the Qt key
  kXkb,   // X11 and Wayland key codes: the Linux input event code plus 8
};

// The kind of scan code that Qt's platform plugin of the given name delivers.
ScanCodeKind ScanCodeKindForPlatform(std::string_view platformName);
// The key code at a native scan code, or kNoKey for one we do not know.
KeyCode KeyCodeFromScanCode(uint32_t nativeScanCode, ScanCodeKind kind);
// The key code of a Qt key on a US layout, or kNoKey.
KeyCode KeyCodeFromQtKey(int qtKey);
// The key code of a key event: by scan code when the event carries a known one, else by its Qt key.
KeyCode KeyCodeFromKeyEvent(const QKeyEvent& event, ScanCodeKind kind);
// The key's name as the configuration dialog shows it ("Up arrow", "Z", "F3"), or "Key 0xNN".
std::string KeyCodeName(KeyCode code);
