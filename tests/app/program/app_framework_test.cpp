/*
 * Tests drive CAppFramework through a subclass that logs each hook it is given, over fakes: a
 * manual clock, a UI that records message boxes instead of showing them, a recording device
 * factory and an event pump whose waits move the clock. The fixture owns the fakes and hands them
 * to each TestApp by reference through FrameworkServices. Tests can then steer time and window
 * messages and check the hook order, the ready, active and windowed flags, the device size and the
 * frame count. Each test calls Create first, and the message, pause and run checks depend on it
 * succeeding.
 */
#include "app/program/app_framework.h"

#include "platform/ui/main_window.h"
#include "platform/render/recording_device.h"
#include "resources/menu_commands.h"
#include "tests/support/qt_test_app.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Keeps the text and caption of each box in parallel vectors, so their size is the number of boxes
// shown, and keeps the window the framework hands it as owner.
class FakeUi : public Ui {
 public:
  std::vector<std::string> texts;
  std::vector<std::string> captions;
  QWidget* owner = nullptr;  // where the boxes would sit

  void SetOwner(QWidget* window) override { owner = window; }

 protected:
  // The icon is ignored; only text and caption are checked by the tests.
  void RunMessageBox(const std::string& text, const std::string& caption, MessageIcon) override {
    texts.push_back(text);
    captions.push_back(caption);
  }
};

// Waiting moves the manual clock; each turn of the loop may run a script step.
class FakePump : public EventPump {
 public:
  explicit FakePump(ManualClock& clock) : clock_(clock) {}
  std::function<void()> onTurn;
  int waitsForever = 0;
  // Each turn of the framework's loop calls this once, so a test's onTurn script can count turns,
  // move the clock or send messages.
  void ProcessPending() override {
    if (onTurn) onTurn();
  }
  // A negative timeout is a wait with no limit: it is counted and still moves the clock 100 ms so
  // a test loop keeps going. Otherwise the clock moves by exactly the timeout, so a frame-limited
  // loop reaches its next frame time without real waiting.
  void WaitForEvents(int timeoutMs) override {
    if (timeoutMs < 0) {
      ++waitsForever;
      clock_.Advance(100);
    } else {
      clock_.Advance(static_cast<std::uint32_t>(timeoutMs));
    }
  }

 private:
  ManualClock& clock_;
};

// Records the order in which the framework calls the application.
class TestApp : public CAppFramework {
 public:
  // The 640 by 480 size and the "Test" title are what the creation and failure tests compare the
  // device size and the box caption against.
  explicit TestApp(FrameworkServices services) : CAppFramework(services) {
    creationWidth = 640;
    creationHeight = 480;
    windowTitle = "Test";
  }
  std::vector<std::string> log;
  // Lets a test make SetUpScene fail and so take the framework's error path.
  HResult setUpResult = kOk;
  HResult SetUpScene() override { return Log("SetUpScene", setUpResult); }
  HResult CreateDeviceObjects() override { return Log("Create", kOk); }
  HResult AttachDeviceObjects() override { return Log("Attach", kOk); }
  HResult UpdateFrame() override { return Log("Update", kOk); }
  HResult DrawFrame() override { return Log("Draw", kOk); }
  HResult DetachDeviceObjects() override { return Log("Detach", kOk); }
  HResult DestroyDeviceObjects() override { return Log("Destroy", kOk); }
  HResult ShutDown() override { return Log("ShutDown", kOk); }
  // The cast holds only because the fixture's RecordingDeviceFactory makes every device.
  RecordingDevice& Recorder() { return *static_cast<RecordingDevice*>(Device()); }

 private:
  // Each hook records its name, then returns the given result unchanged.
  HResult Log(const char* what, HResult result) {
    log.push_back(what);
    return result;
  }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
  // Passes references to fixture members, so every TestApp must be destroyed before the fixture
  // is.
  FrameworkServices Services() { return {clock, ui, devices, pump}; }

  ManualClock clock{1000};
  FakeUi ui;
  RecordingDeviceFactory devices;
  // Declared after clock, which it holds by reference, so the clock is already constructed when it
  // is.
  FakePump pump{clock};
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(FrameworkTest, CreationRunsSetUpThenTheDeviceObjects) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  EXPECT_EQ(app.log, (Log{"SetUpScene", "Create", "Attach"}));
  EXPECT_TRUE(app.ready);
  EXPECT_TRUE(app.active);
  EXPECT_TRUE(app.windowed);
  EXPECT_EQ(app.Device()->Width(), 640);
  EXPECT_EQ(app.Device()->Height(), 480);
}

// The Ui is the program's and outlives the framework: its boxes sit on the main window only while the
// window exists.
TEST_F(FrameworkTest, TheBoxesSitOnTheMainWindowOnlyWhileItExists) {
  {
    TestApp app(Services());
    ASSERT_EQ(app.Create(), kOk);
    EXPECT_EQ(ui.owner, static_cast<QWidget*>(app.Window()));
  }
  EXPECT_EQ(ui.owner, nullptr);
}

TEST_F(FrameworkTest, FailedSetUpShowsTheMustExitBoxAndCleansUp) {
  TestApp app(Services());
  app.setUpResult = kFail;
  // The failed set-up still reaches ShutDown, but no device hook runs, and the box caption is the
  // window title.
  EXPECT_EQ(app.Create(), kFail);
  ASSERT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(ui.texts[0],
            "Generic application error. Enable\ndebug output for detailed information.\n\n"
            "This application will now exit.");
  EXPECT_EQ(ui.captions[0], "Test");
  EXPECT_EQ(app.log, (Log{"SetUpScene", "ShutDown"}));
  EXPECT_TRUE(app.Quitting());
}

TEST_F(FrameworkTest, NoGraphicsEndsCreationWithItsOwnText) {
  // With no device available, creation fails before SetUpScene, so the log stays empty.
  devices.available = false;
  TestApp app(Services());
  EXPECT_EQ(app.Create(), kErrNoGraphics);
  ASSERT_EQ(ui.texts.size(), 1u);
  // rfind from position 0 returns 0 only when the text begins with the given words.
  EXPECT_EQ(ui.texts[0].rfind("Could not initialize OpenGL.", 0), 0u);
  EXPECT_TRUE(app.log.empty());
}

TEST_F(FrameworkTest, SettledResizeResetsTheDeviceOnlyWhenTheSizeChanged) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  app.log.clear();
  // Entering a size move pauses; leaving it at the unchanged 640 by 480 resumes without a reset.
  app.HandleMessage({WindowMessage::EnterSizeMove});
  EXPECT_FALSE(app.ready);
  app.HandleMessage({WindowMessage::ExitSizeMove, 0, 640, 480});
  EXPECT_TRUE(app.log.empty());  // same size: no reset
  EXPECT_TRUE(app.ready);

  // The window reports a size change once the size has stayed the same for a while.
  app.Window()->SetClientSize(500, 300);
  QCoreApplication::processEvents();
  EXPECT_FALSE(app.ready);  // paused while the size changes
  EXPECT_TRUE(app.log.empty());
  QElapsedTimer waited;
  waited.start();
  while (app.log.empty() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(app.log, (Log{"Detach", "Attach"}));
  EXPECT_EQ(app.Device()->Width(), 500);
  EXPECT_EQ(app.Device()->Height(), 300);
  EXPECT_TRUE(app.ready);
}

TEST_F(FrameworkTest, FullScreenIsABorderlessWindowAtDesktopSizeAndBack) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  const QRect bounds = app.Window()->geometry();
  app.log.clear();
  // The toggle detaches and reattaches at the desktop size, and its own pause is undone, leaving
  // the count at 0.
  app.HandleMessage({WindowMessage::Command, kCmdToggleFullScreen});
  EXPECT_FALSE(app.windowed);
  EXPECT_TRUE(app.Window()->IsFullScreen());
  EXPECT_TRUE(app.Window()->windowState() & Qt::WindowFullScreen);  // no frame: the full-screen state
  const QRect desktop = app.Window()->DesktopRect();
  EXPECT_EQ(app.Device()->Width(), desktop.width());
  EXPECT_EQ(app.Device()->Height(), desktop.height());
  EXPECT_EQ(app.log, (Log{"Detach", "Attach"}));
  EXPECT_TRUE(app.ready);
  EXPECT_EQ(app.PauseCount(), 0u);

  app.HandleMessage({WindowMessage::Command, kCmdToggleFullScreen});
  EXPECT_TRUE(app.windowed);
  EXPECT_FALSE(app.Window()->windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(app.Device()->Width(), 640);
  EXPECT_EQ(app.Device()->Height(), 480);
  // The windowed geometry saved before the switch is restored exactly.
  EXPECT_EQ(app.Window()->geometry(), bounds);
}

TEST_F(FrameworkTest, PausesNestAndStopTheApplicationTime) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  // Two pauses and one resume leave the count at 1, so the application stays not ready.
  app.Pause(1);
  app.Pause(1);
  app.Pause(0);
  EXPECT_FALSE(app.ready);
  clock.Advance(5000);
  app.Pause(0);
  EXPECT_TRUE(app.ready);
  EXPECT_EQ(app.PauseCount(), 0u);
  // Menus pause too.
  app.HandleMessage({WindowMessage::EnterMenuLoop});
  EXPECT_FALSE(app.ready);
  app.HandleMessage({WindowMessage::ExitMenuLoop});
  EXPECT_TRUE(app.ready);
  // The five paused seconds are not application time: the next frame sees only the time since.
  app.log.clear();
  clock.Advance(40);
  ASSERT_EQ(app.RunFrame(), kOk);
  // The 5000 ms passed while paused are left out; only the 40 ms since make 0.04 s.
  EXPECT_NEAR(app.time, 0.04, 1e-9);
}

TEST_F(FrameworkTest, RunLoopLimitsFramesAndStopsWhenClosed) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  const std::uint32_t start = clock.Milliseconds();
  // Exit is sent once a second of clock time has passed; 1000 ms at about 33 ms a frame is about
  // 30 frames, hence the 29 to 31 bounds.
  pump.onTurn = [&] {
    if (clock.Milliseconds() - start >= 1000) app.HandleMessage({WindowMessage::Command, kCmdExit});
  };
  EXPECT_EQ(app.Run(), 0);
  EXPECT_GE(app.FrameCount(), 29u);
  EXPECT_LE(app.FrameCount(), 31u);
  EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "Draw"), static_cast<long>(app.FrameCount()));
  EXPECT_EQ(app.log.back(), "ShutDown");
  // After Run returns, ShutDown is the last hook and the device is gone.
  EXPECT_EQ(app.Device(), nullptr);
}

TEST_F(FrameworkTest, LimitOffRunsAFrameOnEveryTurnThatTimeMoved) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  // An interval of 0 turns the frame limit off.
  app.frameInterval = 0;
  int turns = 0;
  pump.onTurn = [&] {
    clock.Advance(1);
    if (++turns == 50) app.HandleMessage({WindowMessage::Close});
  };
  app.Run();
  // The clock moves 1 ms on each of 50 turns, and the close comes on turn 50 before its frame, so
  // 49 frames are made.
  EXPECT_EQ(app.FrameCount(), 49u);
}

TEST_F(FrameworkTest, HiddenWindowWaitsInsteadOfMakingFrames) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  int turns = 0;
  pump.onTurn = [&] {
    // The window is hidden on the first turn; each of the next 19 turns ends in an unlimited wait,
    // and the 20th closes instead.
    if (turns == 0) app.HandleMessage({WindowMessage::Size, static_cast<std::uint32_t>(SizeKind::Hidden)});
    if (++turns == 20) app.HandleMessage({WindowMessage::Close});
  };
  app.Run();
  EXPECT_EQ(app.FrameCount(), 0u);
  EXPECT_EQ(pump.waitsForever, 19);
}

TEST_F(FrameworkTest, StoppedSceneRunsOneUpdateAfterAReset) {
  TestApp app(Services());
  ASSERT_EQ(app.Create(), kOk);
  // With the scene stopped, a frame only draws.
  app.frameMoving = false;
  app.log.clear();
  clock.Advance(40);
  app.RunFrame();
  EXPECT_EQ(app.log, (Log{"Draw"}));
  app.Window()->SetClientSize(320, 200);
  app.HandleMessage({WindowMessage::ExitSizeMove, 0, 320, 200});
  app.log.clear();
  clock.Advance(40);
  app.RunFrame();
  app.RunFrame();
  // The reset earns exactly one Update, before the next Draw; the frame after that only draws.
  EXPECT_EQ(app.log, (Log{"Update", "Draw", "Draw"}));
}
