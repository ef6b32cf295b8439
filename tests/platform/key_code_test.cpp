#include "platform/input/key_code.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include "tests/platform/qt_application.h"

namespace {

constexpr uint32_t kXkb = 8;  // X11 and Wayland key codes are Linux input codes plus 8

TEST(KeyCode, ScanCodesGiveKeyPositions) {
  struct Case {
    uint32_t linuxCode;
    KeyCode expected;
  };
  const Case cases[] = {
      {1, kKeyEscape},  {16, kKeyQ},       {17, kKeyW},     {30, kKeyA},      {44, kKeyZ},
      {50, kKeyM},      {29, kKeyLeftControl}, {24, kKeyO}, {61, kKeyF3},     {51, 0x33},  // comma
      {52, 0x34},       {87, 0x57},       {88, 0x58},       // F11, F12
      {103, kKeyUp},    {108, kKeyDown},  {105, kKeyLeft},  {106, kKeyRight}, {97, 0x9D},  // right Ctrl
      {96, 0x9C},       {111, 0xD3},      {0, kNoKey},      {84, kNoKey},     {300, kNoKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linuxCode);
    EXPECT_EQ(KeyCodeFromScanCode(c.linuxCode + kXkb, ScanCodeKind::kXkb), c.expected);
  }
  EXPECT_EQ(KeyCodeFromScanCode(5, ScanCodeKind::kXkb), kNoKey);  // below the offset
  EXPECT_EQ(KeyCodeFromScanCode(44 + kXkb, ScanCodeKind::kNone), kNoKey);
}

TEST(KeyCode, PlatformsWithKeyPositions) {
  EXPECT_EQ(ScanCodeKindForPlatform("xcb"), ScanCodeKind::kXkb);
  EXPECT_EQ(ScanCodeKindForPlatform("wayland"), ScanCodeKind::kXkb);
  EXPECT_EQ(ScanCodeKindForPlatform("wayland-egl"), ScanCodeKind::kXkb);
  EXPECT_EQ(ScanCodeKindForPlatform("offscreen"), ScanCodeKind::kNone);
}

TEST(KeyCode, EventsMapByPositionNotByLayout) {
  TestApplication();  // key events belong to the application's keyboard device
  struct Case {
    const char* name;
    int qtKey;
    uint32_t nativeScanCode;
    ScanCodeKind kind;
    KeyCode expected;
  };
  const Case cases[] = {
      // On a French layout the key at the position of Z types W, the one at Q types A, at M a comma.
      {"AZERTY W is at Z", Qt::Key_W, 44 + kXkb, ScanCodeKind::kXkb, kKeyZ},
      {"AZERTY A is at Q", Qt::Key_A, 16 + kXkb, ScanCodeKind::kXkb, kKeyQ},
      {"AZERTY comma is at M", Qt::Key_Comma, 50 + kXkb, ScanCodeKind::kXkb, kKeyM},
      // On a German layout the key at the position of Z types Y.
      {"QWERTZ Y is at Z", Qt::Key_Y, 44 + kXkb, ScanCodeKind::kXkb, kKeyZ},
      {"arrow", Qt::Key_Up, 103 + kXkb, ScanCodeKind::kXkb, kKeyUp},
      {"no scan code: the Qt key", Qt::Key_Z, 0, ScanCodeKind::kXkb, kKeyZ},
      {"unknown scan code: the Qt key", Qt::Key_Left, 250 + kXkb, ScanCodeKind::kXkb, kKeyLeft},
      {"platform without positions", Qt::Key_W, 44 + kXkb, ScanCodeKind::kNone, kKeyW},
      {"a key we do not know", Qt::Key_VolumeUp, 0, ScanCodeKind::kNone, kNoKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, Qt::NoModifier, c.nativeScanCode, 0, 0);
    EXPECT_EQ(KeyCodeFromKeyEvent(event, c.kind), c.expected);
  }
}

TEST(KeyCode, Names) {
  EXPECT_EQ(KeyCodeName(kKeyUp), "Up arrow");
  EXPECT_EQ(KeyCodeName(kKeyZ), "Z");
  EXPECT_EQ(KeyCodeName(kKeyF3), "F3");
  EXPECT_EQ(KeyCodeName(0xFE), "Key 0xFE");
}

}  // namespace
