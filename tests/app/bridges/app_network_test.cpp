// The program's own network play inside the application: the menu's Network request as the frame
// update serves it, and the chat command that Enter gives in the program's other windows.
#include "app/bridges/app_network.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include "app/menus/command_requests.h"
#include "model/log_replay.h"
#include "net/network_dialog.h"
#include "resources/menu_commands.h"
#include "tests/app/app_test_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app_test::AppTest;

// Focus arrives only once the window system processes it, so the waits below poll for up to this
// many milliseconds.
constexpr int kFocusDeadlineMs = 60000;

class AppNetworkTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Clearing the fixture's network leaves the frame with the program's own network play, which
    // the next line requires to exist.
    ASSERT_TRUE(Start([](SimServices& sim) { sim.network = nullptr; }));
    ASSERT_NE(app->Network(), nullptr);
  }
  NetworkDialog& Dialog() { return app->Network()->Dialog(); }
};

TEST_F(AppNetworkTest, TheNetworkRequestEndsARecordingOrAPlaybackAndOpensTheDialogOutOfFullScreen) {
  // In each row the replay is left at `frame` with `frameCount` recorded: the recording at frame
  // 40 with none counted ends with 40, while the playback keeps its 90.
  const struct {
    const char* name;
    int state, frame, frameCount;
    int frameCountAfter;  // a recording keeps what it recorded
  } rows[] = {
      {"recording", kReplayRecording, 40, 0, 40},
      {"playback", kReplayPlaying, 12, 90, 90},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row switches the screen mode here and again at its end, so every row starts from the
    // same mode.
    ASSERT_EQ(app->SwitchFullScreen(), kOk);
    g_Replay.state = row.state;
    g_Replay.frame = row.frame;
    g_Replay.frameCount = row.frameCount;
    // UpdateFrame serves this request and must clear it, as the next check shows.
    g_CommandRequests.netDialogRequest = 1;
    app->UpdateFrame();
    EXPECT_EQ(g_CommandRequests.netDialogRequest, 0);
    EXPECT_EQ(g_Replay.state, kReplayIdle);
    EXPECT_EQ(g_Replay.frameCount, row.frameCountAfter);
    ASSERT_NE(Dialog().View(), nullptr);
    EXPECT_TRUE(dynamic_cast<QWidget*>(Dialog().View())->isVisible());
    EXPECT_FALSE(app->windowed);  // full screen again after the dialog opened
    EXPECT_EQ(app->PauseCount(), 0u);
    // Hidden again so that the next row's visibility check holds only if its own request showed
    // the dialog.
    dynamic_cast<QWidget*>(Dialog().View())->hide();
    ASSERT_EQ(app->SwitchFullScreen(), kOk);
  }
}

TEST_F(AppNetworkTest, TheChatCommandSendsTheChatInputOnlyWhileItHasTheFocus) {
  // Before the dialog exists the command does nothing.
  EXPECT_EQ(app->HandleMessage({WindowMessage::Command, kCmdChatSend}), 0);
  g_CommandRequests.netDialogRequest = 1;
  app->UpdateFrame();
  NetworkDialogView* view = Dialog().View();
  ASSERT_NE(view, nullptr);
  view->SetReadOnly(NetDialogControl::kChatInput, false);
  view->SetText(NetDialogControl::kChatInput, "hello");
  auto* window = dynamic_cast<QWidget*>(view);
  // The first line edit of the window is a control other than the chat input; the command with
  // focus there must leave the typed text and send nothing.
  QLineEdit* session = window->findChildren<QLineEdit*>().front();
  session->setFocus();
  ASSERT_TRUE(QtWaitFor([&] { return session->hasFocus(); }, kFocusDeadlineMs));
  app->HandleMessage({WindowMessage::Command, kCmdChatSend});
  EXPECT_EQ(view->Text(NetDialogControl::kChatInput, 255), "hello");
  EXPECT_TRUE(app->Network()->Net().chat.JoinedText().empty());

  view->FocusChatInput();
  ASSERT_TRUE(QtWaitFor([&] { return view->ChatInputFocused(); }, kFocusDeadlineMs));
  // With the focus on the chat input, the command empties it and the text reaches the chat.
  EXPECT_EQ(app->HandleMessage({WindowMessage::Command, kCmdChatSend}), 0);
  EXPECT_EQ(view->Text(NetDialogControl::kChatInput, 255), "");
  EXPECT_NE(app->Network()->Net().chat.JoinedText().find("hello"), std::string::npos);
}

}  // namespace
