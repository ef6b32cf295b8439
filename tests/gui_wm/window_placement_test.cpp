// The main window's place under a window manager: it opens wholly on the screen, frame and title bar
// included, at every start, and a saved place that no longer fits the screen is brought back onto it.
#include <gtest/gtest.h>

#include <QScreen>

#include <string>

#include "platform/settings/settings_store.h"
#include "resources/menu_commands.h"
#include "tests/gui_wm/wm_test_app.h"

namespace {

std::string Text(const QRect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
         std::to_string(rect.height());
}

class WindowPlacement : public WmTestApp {
 protected:
  QRect FreeArea() { return Window().screen()->availableGeometry(); }

  // Framed, ready, and a few frames later still where it was put.
  void Settle() {
    ASSERT_TRUE(RunFramesUntil([&] { return Framed() && app_->ready; })) << "the window was never framed";
    RunFrames(5);
  }

  void ExpectWhollyOnTheScreen() {
    EXPECT_TRUE(FreeArea().contains(Window().frameGeometry()))
        << "frame " << Text(Window().frameGeometry()) << " on " << Text(FreeArea());
  }
};

TEST_F(WindowPlacement, OpensWhollyOnTheScreenAtEveryStart) {
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Open();
    Settle();
    ExpectWhollyOnTheScreen();
    Close();
  }
}

TEST_F(WindowPlacement, AWindowLargerThanTheScreenOpensCutToIt) {
  // The size saved on a larger screen.
  WriteRegInt(sim_.settings.store, "Width", 3000);
  WriteRegInt(sim_.settings.store, "Height", 2000);
  Open();
  Settle();
  ExpectWhollyOnTheScreen();
  EXPECT_EQ(app_->backBufferWidth, Window().ClientSize().width());
  EXPECT_EQ(app_->backBufferHeight, Window().ClientSize().height());
}

TEST_F(WindowPlacement, ASavedPlaceThatNoLongerFitsIsBroughtOntoTheScreen) {
  Open();
  Settle();
  const QRect free = FreeArea();
  const struct {
    const char* place;
    QRect bounds;
  } rows[] = {
      {"past the bottom-right corner", QRect(free.right() - 100, free.bottom() - 50, 640, 500)},
      {"above and left of the screen", QRect(free.left() - 700, free.top() - 400, 640, 500)},
      {"larger than the screen", QRect(free.left() - 10, free.top() - 10, free.width() + 300, free.height() + 200)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.place);
    // Saved while the screen was larger; the return from full screen puts the window back there.
    app_->HandleMessage({WindowMessage::Command, kCmdToggleFullScreen});
    ASSERT_FALSE(app_->windowed);
    app_->windowBounds = row.bounds;
    app_->HandleMessage({WindowMessage::Command, kCmdToggleFullScreen});
    ASSERT_TRUE(app_->windowed);
    Settle();
    ExpectWhollyOnTheScreen();
  }
}

}  // namespace
