// The Model-Data and Setting dialogs' windows on a real display: what the logic shows, the user's
// actions reaching the listener, and closing that only hides and asks the listener first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <vector>

#include "platform/ui/model_data_dialog_view.h"
#include "platform/ui/setting_dialog_view.h"
#include "tests/support/qt_test_app.h"

namespace {

// Pumps events until the window becomes visible, for at most 200 passes, then runs one more pass
// so that events posted while it was being shown are handled too. It returns whether the window
// ended up visible, so a display that never shows it fails the ASSERT instead of hanging the test.
bool Exposed(QWidget& window) {
  for (int i = 0; i < 200 && !window.isVisible(); ++i) QApplication::processEvents();
  QApplication::processEvents();
  return window.isVisible();
}

// Sends only a key press, with no release, straight to the given widget, then processes events so
// that any close or hide it causes has run before the test checks IsOpen.
void PressEscape(QWidget& target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
  QApplication::processEvents();
}

// Records what the setting window passes on: each slider step in order and the number of Set
// presses. MayClose answers with mayClose, which the tests flip to forbid or allow closing.
class RecordingListener : public SettingDialogListener {
 public:
  void StepMoved(int step) override { steps.push_back(step); }
  void SetPressed() override { ++setPresses; }
  bool MayClose() const override { return mayClose; }

  std::vector<int> steps;
  int setPresses = 0;
  bool mayClose = true;
};

TEST(SettingWindowTest, ShowsWhatItIsGivenAndPassesOnOnlyTheUsersActions) {
  TestApplication();
  const std::unique_ptr<SettingDialogView> view = NewSettingWindow();
  auto& window = dynamic_cast<QDialog&>(*view);
  RecordingListener listener;
  view->SetListener(&listener);
  view->SetStep(2);
  view->SetColorText("FFE6C8");
  view->Show();
  ASSERT_TRUE(Exposed(window));
  EXPECT_EQ(window.windowTitle(), "Setting Dialog");
  auto* slider = window.findChild<QSlider*>("fogLevel");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 2);
  EXPECT_EQ(slider->maximum(), 4);
  EXPECT_TRUE(listener.steps.empty());  // the logic's own SetStep is no move
  EXPECT_EQ(window.findChild<QLabel*>("fogColor")->text(), "FFE6C8");
  slider->setValue(4);
  EXPECT_EQ(listener.steps, std::vector<int>{4});
  window.findChild<QPushButton*>("set")->click();
  EXPECT_EQ(listener.setPresses, 1);
  view->SetColorText("030201");
  EXPECT_EQ(window.findChild<QLabel*>("fogColor")->text(), "030201");
}

TEST(SettingWindowTest, OkCloseBoxAndEscapeCloseOnlyWhenTheListenerAllowsAndOnlyHide) {
  TestApplication();
  const std::unique_ptr<SettingDialogView> view = NewSettingWindow();
  auto& window = dynamic_cast<QDialog&>(*view);
  QPointer<QDialog> alive(&window);
  RecordingListener listener;
  view->SetListener(&listener);
  view->Show();
  ASSERT_TRUE(Exposed(window));
  // While closing is forbidden, the OK button, close() and Escape must all leave the window open;
  // close() returns false because the close was refused.
  listener.mayClose = false;
  window.findChild<QPushButton*>("ok")->click();
  EXPECT_FALSE(window.close());
  PressEscape(window);
  EXPECT_TRUE(view->IsOpen());

  // Once closing is allowed, OK hides the window. Showing it again and pressing Escape hides it as
  // well.
  listener.mayClose = true;
  window.findChild<QPushButton*>("ok")->click();
  EXPECT_FALSE(view->IsOpen());
  view->Show();
  ASSERT_TRUE(Exposed(window));
  PressEscape(window);
  EXPECT_FALSE(view->IsOpen());
  // Deferred deletions are flushed first, so a close that had scheduled deleteLater would already
  // have nulled the QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive.isNull());  // its maker deletes it
}

TEST(ModelDataWindowTest, ShowsTheSummaryAndTheLinesAndCloses) {
  TestApplication();
  const std::unique_ptr<ModelDataDialogView> view = NewModelDataWindow();
  auto& window = dynamic_cast<QDialog&>(*view);
  // The summary and the text go in through one Show call and are read back from the children named
  // summary and text.
  view->Show("Basic.txt  Chips=2 (Cowl=0), Weight=2.000000", "Chips {\n}\n");
  ASSERT_TRUE(Exposed(window));
  EXPECT_EQ(window.windowTitle(), "Model-Data");
  EXPECT_EQ(window.findChild<QLabel*>("summary")->text(), "Basic.txt  Chips=2 (Cowl=0), Weight=2.000000");
  auto* text = window.findChild<QPlainTextEdit*>("text");
  EXPECT_EQ(text->toPlainText(), "Chips {\n}\n");
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
  window.findChild<QPushButton*>("close")->click();
  EXPECT_FALSE(view->IsOpen());
}

}  // namespace
