// The "Network" dialog window on a real display: its controls and captions, the player list drawn in
// the players' colours, the chat log scrolled to its end, the actions, and closing that only hides.
#include "platform/ui/network_dialog_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

#include <vector>

#include "platform/ui/qt_ui.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/qt_wait.h"

namespace {

void Press(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();
}

bool Exposed(QWidget& window) {
  for (int i = 0; i < 200 && !window.isVisible(); ++i) QApplication::processEvents();
  QApplication::processEvents();
  return window.isVisible();
}

template <typename W>
W* Find(QWidget& parent, const QString& text) {
  for (W* w : parent.findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

TEST(NetworkDialogWindowTest, ControlsCaptionsAndActions) {
  TestApplication();
  QtUi ui;
  NetworkDialogWindow window(ui);
  int starts = 0, sends = 0, radios = 0, escapes = 0;
  window.SetActions({[&] { ++starts; }, [&] { ++sends; }, {}, {}, [&] { ++radios; }, {}, {}, [&] { ++escapes; }});
  window.Show();
  ASSERT_TRUE(Exposed(window));

  EXPECT_EQ(window.windowTitle(), "Network");
  for (const char* caption : {"Host", "Connect"}) EXPECT_NE(Find<QRadioButton>(window, caption), nullptr) << caption;
  EXPECT_NE(Find<QCheckBox>(window, "Pause"), nullptr);
  for (const char* caption : {"Color", "Start", "Send"}) EXPECT_NE(Find<QPushButton>(window, caption), nullptr) << caption;
  for (const char* caption : {"Session Name", "User Name", "Host Name", "Port#"})
    EXPECT_NE(Find<QLabel>(window, caption), nullptr) << caption;
  ASSERT_NE(window.findChild<QMenuBar*>(), nullptr);
  EXPECT_EQ(window.findChild<QMenuBar*>()->actions().front()->text(), "Lobby");

  Find<QPushButton>(window, "Start")->click();
  Find<QRadioButton>(window, "Connect")->click();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(radios, 1);
  EXPECT_TRUE(window.Checked(NetDialogControl::kConnect));
  EXPECT_FALSE(window.Checked(NetDialogControl::kHost));

  // Enter presses no button: the program's chat command sends, while the chat input has the focus.
  window.SetReadOnly(NetDialogControl::kChatInput, false);
  window.SetText(NetDialogControl::kChatInput, "hello");
  window.FocusChatInput();
  ASSERT_TRUE(QtWaitFor([&] { return window.ChatInputFocused(); }, 60000));
  Press(window.findChildren<QLineEdit*>().back(), Qt::Key_Return);
  EXPECT_EQ(sends, 0);
  EXPECT_EQ(window.Text(NetDialogControl::kChatInput, 255), "hello");
  window.findChildren<QLineEdit*>().front()->setFocus();
  EXPECT_FALSE(window.ChatInputFocused());
  Press(&window, Qt::Key_Escape);
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(window.isVisible());

  // Texts are cut to their byte limit on a character boundary.
  window.SetText(NetDialogControl::kUserName, "abcé");
  EXPECT_EQ(window.Text(NetDialogControl::kUserName, 4), "abc");

  window.SetChatLog("12/14 09:05:07 A>one\r\n12/14 09:05:08 B>two\r\n");
  EXPECT_EQ(window.findChild<QPlainTextEdit*>()->toPlainText(), "12/14 09:05:07 A>one\n12/14 09:05:08 B>two\n_");

  // Closing only hides the dialog.
  window.close();
  EXPECT_FALSE(window.isVisible());
  window.Show();
  EXPECT_TRUE(window.isVisible());
}

// A box of the dialog (a lobby command's, a failed Connect's) is the dialog's own, so it shows above
// the dialog and not above the main window; it counts as a modal loop while it is open.
TEST(NetworkDialogWindowTest, BoxesAreTheDialogsOwn) {
  TestApplication();
  QtUi ui;
  NetworkDialogWindow window(ui);
  window.Show();
  ASSERT_TRUE(Exposed(window));
  struct Seen {
    QWidget* parent = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::uint32_t modalDepth = 0;
  } seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {box->parentWidget(), box->windowTitle(), box->text(), box->icon(), ui.ModalDepth()};
    box->accept();
  });
  poll.start(10);
  window.ShowBox("Failed to connect session.", "Vantor Network", MessageIcon::Warning);
  poll.stop();
  EXPECT_EQ(seen.parent, &window);
  EXPECT_EQ(seen.title, "Vantor Network");
  EXPECT_EQ(seen.text, "Failed to connect session.");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.modalDepth, 1u);
  EXPECT_EQ(ui.ModalDepth(), 0u);
}

// The captions in the program's font: every label, check box, radio button and push button is wide
// enough for its text (and a label high enough), and the controls keep apart as they are laid out.
TEST(NetworkDialogWindowTest, EveryCaptionShowsWhole) {
  TestApplication();
  QtUi ui;
  NetworkDialogWindow window(ui);
  window.Show();
  ASSERT_TRUE(Exposed(window));
  // The status line with its longest texts.
  for (const char* status : {"Push 'Start' to Hosting or Connecting", "Connecting. 30 players in this session."}) {
    window.SetText(NetDialogControl::kStatus, status);
    QLabel* line = Find<QLabel>(window, status);
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->width(), QFontMetrics(line->font()).horizontalAdvance(line->text())) << status;
  }
  int labels = 0, buttons = 0;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    const QFontMetrics metrics(label->font());
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()));
    EXPECT_GE(label->height(), metrics.height());
    ++labels;
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty() || button->parentWidget() != &window) continue;
    SCOPED_TRACE(button->text().toStdString());
    const QFontMetrics metrics(button->font());
    if (qobject_cast<QPushButton*>(button) != nullptr) {
      const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text()) + 2 * margin);
    } else {
      EXPECT_GE(button->width(), button->sizeHint().width());  // indicator, spacing and text
    }
    ++buttons;
  }
  EXPECT_EQ(labels, 5);   // four captions and the status line
  EXPECT_EQ(buttons, 6);  // Host, Connect, Pause, Color, Start, Send
  // No two controls (other than the frames around them) overlap.
  std::vector<QWidget*> controls;
  for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<QGroupBox*>(w) == nullptr && qobject_cast<QMenuBar*>(w) == nullptr && w->isVisible())
      controls.push_back(w);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << controls[i]->metaObject()->className() << " and " << controls[j]->metaObject()->className();
    }
  }
}

TEST(NetworkDialogWindowTest, PlayerListDrawsACircleInEachPlayersColour) {
  TestApplication();
  QtUi ui;
  NetworkDialogWindow window(ui);
  window.Show();
  ASSERT_TRUE(Exposed(window));
  window.SetPlayerLines({"FF0000 *HHanna", "0000FF   Carl"});
  QListWidget* list = window.findChild<QListWidget*>();
  ASSERT_EQ(list->count(), 2);
  QApplication::processEvents();
  const QImage image = list->viewport()->grab().toImage();
  for (int row = 0; row < 2; ++row) {
    const QRect r = list->visualItemRect(list->item(row));
    const int h = r.height();
    const QColor centre = image.pixelColor(r.left() + (3 + h - 6) / 2, r.top() + (3 + h - 6) / 2 + 1);
    SCOPED_TRACE(row);
    if (row == 0) {
      EXPECT_GT(centre.red(), 200) << centre.name().toStdString();
      EXPECT_LT(centre.blue(), 60);
    }
    if (row == 1) {
      EXPECT_GT(centre.blue(), 200) << centre.name().toStdString();
      EXPECT_LT(centre.red(), 60);
    }
  }
}

}  // namespace
