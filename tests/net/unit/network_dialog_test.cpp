// The network dialog's logic without a session: the first refresh, Color, Pause, the lobby commands and
// the reading of the port.
#include "net/network_dialog.h"

#include <gtest/gtest.h>

#include <errno.h>  // program_invocation_name

#include <filesystem>

#include "net/lobby_registration.h"
#include "platform/settings/settings_store.h"
#include "platform/time/clock.h"
#include "tests/net/fake_dialog_view.h"
#include "tests/support/scratch_path.h"

namespace {

// The fixture is its own NetDialogServices and passes *this to the dialog, so every call the
// dialog makes lands in the vectors and counters below.
class NetworkDialogTest : public ::testing::Test, private NetDialogServices {
 protected:
  // Members are built in declaration order. The dialog comes last, so the strings and port it
  // refers to already exist. Request runs the first refresh, which calls MakeView and sets view.
  NetworkDialogTest() : net(clock, {}), dialog(net, {sessionName, playerName, hostName, portNo}, *this) {
    dialog.Request();
  }

  // The dialog owns the view, and view keeps a raw pointer to it that stays valid while the dialog
  // holds it.
  std::unique_ptr<NetworkDialogView> MakeView() override {
    auto v = std::make_unique<FakeDialogView>();
    view = v.get();
    return v;
  }
  void PauseApplication(int p) override { pauses.push_back(p); }
  void SetWorldStopped(bool s) override { stopped.push_back(s); }
  void RegisterLobby() override { ++registered; }
  void UnregisterLobby() override { ++unregistered; }

  // The clock stays at 5000 and is only given to NetPlay.
  ManualClock clock{5000};
  NetPlay net;
  // The dialog writes a changed name back into playerName, as the Color test checks.
  std::string sessionName = "Vantor", playerName = "Bob#FF0000", hostName = "localhost";
  std::uint32_t portNo = 2345;
  std::vector<int> pauses;
  std::vector<bool> stopped;
  int registered = 0, unregistered = 0;
  FakeDialogView* view = nullptr;
  // Declared last, so it is built after, and destroyed before, everything it refers to.
  NetworkDialog dialog;
};

// Outside a session the first refresh checks Host, disables Send and keeps the chat input
// read-only.
TEST_F(NetworkDialogTest, FirstRefreshOffersHostingOutsideASession) {
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(net.dialogExists.load());
  EXPECT_EQ(view->shown, 1);
  EXPECT_TRUE(view->Checked(NetDialogControl::kHost));
  EXPECT_EQ(view->texts[NetDialogControl::kStatus], "Push 'Start' to Hosting or Connecting");
  EXPECT_EQ(view->texts[NetDialogControl::kStart], "Start");
  EXPECT_EQ(view->texts[NetDialogControl::kUserName], "Bob#FF0000");
  EXPECT_EQ(view->texts[NetDialogControl::kPort], "2345");
  EXPECT_EQ(view->texts[NetDialogControl::kSessionName], "Vantor");
  EXPECT_FALSE(view->enabled[NetDialogControl::kSend]);
  EXPECT_TRUE(view->readOnly[NetDialogControl::kHostName]);
  EXPECT_FALSE(view->readOnly[NetDialogControl::kSessionName]);
  EXPECT_TRUE(view->readOnly[NetDialogControl::kChatInput]);
  // Connecting: the host name is editable, the session name not.
  view->SetChecked(NetDialogControl::kConnect, true);
  view->actions.radio();
  EXPECT_EQ(view->texts[NetDialogControl::kHostName], "localhost");
  EXPECT_FALSE(view->readOnly[NetDialogControl::kHostName]);
  EXPECT_TRUE(view->readOnly[NetDialogControl::kSessionName]);
  // A second request only shows the dialog.
  FakeDialogView* first = view;
  // The second Request reuses the same view, so shown only counts up.
  dialog.Request();
  EXPECT_EQ(view, first);
  EXPECT_EQ(view->shown, 2);
}

// The colour offered is the field's own suffix, or FFFFFF when it has none. Even Cancel appends
// the offered colour to a name without one. The 31-character name is cut to 24 characters so that
// adding "#123456" keeps it at 31.
TEST_F(NetworkDialogTest, ColorKeepsOrAppendsTheSuffixWithinTheField) {
  const struct {
    const char* field;
    std::uint32_t chosen;  // 0xFFFFFFFF: Cancel
    std::uint32_t offered;
    std::string name;
  } cases[] = {
      {"Bob#FF0000", 0xFFFFFFFFu, 0xFF0000, "Bob#FF0000"},
      {"Bob", 0xFFFFFFFFu, 0xFFFFFF, "Bob#FFFFFF"},
      {"Bob#FF0000", 0x00FF80, 0xFF0000, "Bob#00FF80"},
      {"abcdefghijklmnopqrstuvwxyz01234", 0x123456, 0xFFFFFF, "abcdefghijklmnopqrstuvwx#123456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    view->texts[NetDialogControl::kUserName] = c.field;
    view->chosenColour = c.chosen;
    view->actions.color();
    EXPECT_EQ(view->offeredColour, c.offered);
    // The name in the dialog's strings and the field both change.
    EXPECT_EQ(playerName, c.name);
    EXPECT_EQ(view->texts[NetDialogControl::kUserName], c.name);
  }
}

// Each Pause action reads the check box and passes its state to SetWorldStopped in order.
TEST_F(NetworkDialogTest, PauseSetsTheWorldsStoppedFlag) {
  view->checked[NetDialogControl::kPause] = true;
  view->actions.pause();
  view->checked[NetDialogControl::kPause] = false;
  view->actions.pause();
  EXPECT_EQ(stopped, (std::vector<bool>{true, false}));
}

// Each command calls its service once and then shows its confirmation box.
TEST_F(NetworkDialogTest, LobbyCommandsAlwaysConfirm) {
  view->actions.registerLobby();
  view->actions.unregisterLobby();
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(unregistered, 1);
  EXPECT_EQ(view->boxes, (std::vector<std::string>{"Vantor Lobby: Successfully registered lobby support.",
                                                   "Vantor Lobby: Application lobby information removed."}));
}

// Send with an empty input only focuses the chat input; nothing reaches the log.
TEST_F(NetworkDialogTest, EmptyChatInputOnlyTakesTheFocus) {
  const int focused = view->focused;
  view->actions.send();
  EXPECT_EQ(view->focused, focused + 1);
  EXPECT_TRUE(net.chat.JoinedText().empty());
}

// ChatEnter sends only while chatFocused is set. Otherwise the input keeps its text; once sent,
// the text goes to the log and the input is cleared.
TEST_F(NetworkDialogTest, TheChatCommandSendsOnlyFromAFocusedChatInput) {
  view->texts[NetDialogControl::kChatInput] = "hello";
  dialog.ChatEnter();
  EXPECT_TRUE(net.chat.JoinedText().empty());
  EXPECT_EQ(view->texts[NetDialogControl::kChatInput], "hello");
  view->chatFocused = true;
  dialog.ChatEnter();
  EXPECT_NE(net.chat.JoinedText().find("hello"), std::string::npos);
  EXPECT_EQ(view->texts[NetDialogControl::kChatInput], "");
}

// RegisterLobbyApp splits the path into its folder and file name and writes them with a fixed
// Guid; UnregisterLobbyApp removes them. A path with no folder writes no record.
TEST(LobbyRecordTest, RecordNamesTheProgramsOwnFolder) {
  const std::filesystem::path ini = ScratchPath("lobby_record_test.ini");
  // Removing any file left from an earlier run makes each read below see only this test's writes.
  // The store is closed at the block's end, before the file is removed again.
  std::filesystem::remove(ini);
  {
    SettingsStore store(ini.string());
    RegisterLobbyApp(store, "/opt/vantor/bin/vantor");
    std::string text;
    ASSERT_TRUE(store.ReadText("Lobby/Path", text));
    EXPECT_EQ(text, "/opt/vantor/bin");
    ASSERT_TRUE(store.ReadText("Lobby/File", text));
    EXPECT_EQ(text, "vantor");
    ASSERT_TRUE(store.ReadText("Lobby/Guid", text));
    EXPECT_EQ(text, "{81A83B95-073B-45B4-A567-810F97F99B77}");
    UnregisterLobbyApp(store);
    EXPECT_FALSE(store.ReadText("Lobby/Path", text));
    // A bare name without a folder writes nothing.
    RegisterLobbyApp(store, "vantor");
    EXPECT_FALSE(store.ReadText("Lobby/Path", text));
  }
  std::filesystem::remove(ini);
}

// program_invocation_name and program_invocation_short_name are glibc's names for the running
// program. equivalent checks that both paths lead to the same file even if they are spelled
// differently.
TEST(LobbyRecordTest, RecordNamesTheRunningProgramsOwnFile) {
  // This test program is the running program: its file, whatever it is called, is the one recorded.
  const std::filesystem::path running = RunningProgramPath();
  ASSERT_FALSE(running.empty());
  EXPECT_EQ(running.filename().string(), std::string(program_invocation_short_name));
  EXPECT_TRUE(std::filesystem::equivalent(running, std::filesystem::path(program_invocation_name)));
  const std::filesystem::path ini = ScratchPath("lobby_running_test.ini");
  std::filesystem::remove(ini);
  {
    SettingsStore store(ini.string());
    RegisterLobbyApp(store, running);
    std::string text;
    ASSERT_TRUE(store.ReadText("Lobby/File", text));
    EXPECT_EQ(text, program_invocation_short_name);
    // The test program is not named vantor, so the record follows the actual file rather than a
    // fixed name.
    EXPECT_NE(text, "vantor");
    ASSERT_TRUE(store.ReadText("Lobby/Path", text));
    EXPECT_EQ(text, running.parent_path().string());
  }
  std::filesystem::remove(ini);
}

// Like %d, ReadDecimal skips leading blanks, takes an optional sign and stops at the first
// non-digit. "-1" wraps to 0xFFFFFFFF, and on failure the value keeps its 99.
TEST(ReadDecimalTest, ReadsLeadingBlanksSignAndDigitsLikePercentD) {
  const struct {
    const char* text;
    bool ok;
    std::uint32_t value;
  } cases[] = {{"2345", true, 2345}, {"  12ab", true, 12}, {"-1", true, 0xFFFFFFFFu}, {"+7", true, 7},
               {"", false, 99}, {"abc", false, 99}, {"-", false, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::uint32_t value = 99;
    EXPECT_EQ(ReadDecimal(c.text, value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
