// The pointer as the frame update reads it for scripts: its place counts from the drawing area's top
// left, below the menu bar, and nothing is held.
#include "platform/ui/pointer_state.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QWidget>

#include "platform/ui/main_window.h"
#include "platform/ui/menu_types.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/qt_wait.h"

namespace {

class NoHandler : public WindowEventHandler {
 public:
  std::intptr_t HandleMessage(const WindowEvent&) override { return 0; }
};

TEST(PointerStateTest, ThePlaceCountsFromTheDrawingAreaAndNothingIsHeld) {
  TestApplication();
  const PointerState none = ReadPointerState(nullptr);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);

  NoHandler handler;
  const MenuEntry menu[] = {{MenuEntryKind::PopupBegin, 0, "&File"},
                            {MenuEntryKind::Item, 40001, "E&xit"},
                            {MenuEntryKind::PopupEnd, 0, nullptr}};
  auto* view = new QWidget;
  MainWindow window(handler, view, menu, {}, {});
  window.SetClientSize(320, 240);
  window.show();
  ASSERT_TRUE(QtWaitFor([&] { return view->isVisible() && view->mapToGlobal(QPoint(0, 0)).y() > 0; }, 5000));
  const QPoint target = view->mapToGlobal(QPoint(17, 9));
  QCursor::setPos(target);
  ASSERT_TRUE(QtWaitFor([&] { return QCursor::pos() == target; }, 5000));
  const PointerState state = ReadPointerState(&window);
  EXPECT_EQ(state.x, 17);
  EXPECT_EQ(state.y, 9);
  EXPECT_FALSE(state.ctrlHeld || state.left || state.right || state.middle);
}

}  // namespace
