// Boxes a modeless dialog opens belong to that dialog: under a window manager, the Setting dialog's
// colour chooser gives the keyboard back to the dialog when it closes, and the dialog stays in front,
// rather than the main window coming up over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "app/menus/menu_state.h"
#include "resources/menu_commands.h"
#include "tests/gui_wm/wm_test_app.h"

namespace {

class DialogBoxes : public WmTestApp {};

TEST_F(DialogBoxes, TheColourChooserGivesTheKeyboardBackToTheSettingDialog) {
  Open();
  ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard(); }));
  app_->HandleMessage({WindowMessage::Command, kCmdExtra});
  QDialog* dialog = nullptr;
  ASSERT_TRUE(RunFramesUntil([&] {
    dialog = dynamic_cast<QDialog*>(app_->Menus().setting.View());
    return dialog != nullptr && QApplication::activeWindow() == dialog;
  })) << "the Setting dialog never got the keyboard";

  // The user closes the chooser once the window manager has given it the keyboard.
  bool answered = false;
  QWidget* chooserOwner = nullptr;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || QApplication::activeWindow() != modal) return;
    answer.stop();
    answered = true;
    chooserOwner = modal->parentWidget();
    ASSERT_EQ(RunShell("xdotool key Escape"), 0);
  });
  answer.start();
  dialog->findChild<QPushButton*>("set")->click();
  ASSERT_TRUE(answered);
  EXPECT_EQ(chooserOwner, dialog);
  EXPECT_TRUE(RunFramesUntil([&] { return QApplication::activeWindow() == dialog; }))
      << "the keyboard went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
}

}  // namespace
