// The simulator's application object on the window manager's display, with the frame loop run by the
// test: frames are made while the test waits, as the program's own loop makes them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/program/sim_application.h"
#include "model/model_variables.h"
#include "platform/ui/main_window.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_idle_pump.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scratch_path.h"

inline int RunShell(const std::string& command) { return std::system(command.c_str()); }

// The window manager's process on the test display (-1 when there is none).
pid_t WindowManagerPid();

// Long enough for a loaded machine; a test that passes never waits this long. The frames' own time is
// not counted (on a busy machine one frame drawn in software can take many seconds), up to a cap.
constexpr int kWmDeadlineMs = 60000;
constexpr int kWmFrameTimeCapMs = 600000;

class WmTestApp : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = ScratchPath("wm_runtime");
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    TestApplication();
  }

  void TearDown() override {
    Close();
    std::filesystem::current_path(VANTOR_BIN_DIR);
    std::filesystem::remove_all(runtime_);
  }

  // Makes the program's window and device as its start does.
  void Open() {
    app_ = std::make_unique<CSimApplication>(sim_.Framework(pump_),
                                             std::filesystem::path(VANTOR_BIN_DIR), sim_.Services());
    ASSERT_EQ(app_->Create(), kOk) << app_->LastError();
  }

  void Close() {
    if (app_) app_->CloseDevice();
    app_.reset();
  }

  MainWindow& Window() { return *app_->Window(); }
  std::string WindowId() { return std::to_string(Window().winId()); }

  // Handles events and makes frames while the window is shown, ready and no modal box is open, until
  // `done` holds; false when the deadline passed first (the time spent making frames not counted).
  bool RunFramesUntil(const std::function<bool()>& done, int deadlineMs = kWmDeadlineMs) {
    QElapsedTimer timer;
    timer.start();
    qint64 inFrames = 0;
    while (!done()) {
      if (timer.elapsed() - inFrames > deadlineMs || inFrames > kWmFrameTimeCapMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (app_->active && app_->ready && app_->GetUi().ModalDepth() == 0) {
        QElapsedTimer frame;
        frame.start();
        lastFrameResult_ = app_->RunFrame();
        const qint64 took = frame.elapsed();
        inFrames += took;
        if (took > slowestFrameMs_) slowestFrameMs_ = took;
      }
    }
    return true;
  }

  void RunFrames(int count) {
    const std::uint64_t start = app_->FrameCount();
    const std::uint64_t target = start + static_cast<std::uint64_t>(count);
    ASSERT_TRUE(RunFramesUntil([&] { return app_->FrameCount() >= target; })) << FrameState(start);
  }

  // Why frames stopped, for a failure message.
  std::string FrameState(std::uint64_t start) {
    return std::to_string(app_->FrameCount() - start) + " frames made; active " + std::to_string(app_->active) +
           ", ready " + std::to_string(app_->ready) + ", modal boxes " + std::to_string(app_->GetUi().ModalDepth()) +
           ", last frame's result " + std::to_string(lastFrameResult_) + ", slowest frame " +
           std::to_string(slowestFrameMs_) + " ms";
  }

  // The window manager has put its frame around the window.
  bool Framed() { return Window().isVisible() && Window().frameGeometry() != Window().geometry(); }

  // The window manager's state matches the program's mode, and no switch or resize is under way: the
  // window is ready, framed when windowed, over the whole screen in full screen.
  bool Settled() {
    const bool full = Window().windowHandle()->windowStates().testFlag(Qt::WindowFullScreen);
    return app_->ready && full == !app_->windowed && Window().IsFullScreen() == !app_->windowed &&
           (app_->windowed ? Framed() : Window().geometry() == Window().DesktopRect());
  }

  // The window is mapped (xdotool lists only viewable windows with --onlyvisible).
  bool Mapped() {
    return RunShell("xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " | grep -qx " + WindowId()) == 0;
  }

  void RunFramesFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    RunFramesUntil([&] { return timer.elapsed() >= ms; });
  }

  // The window active with its view holding the keyboard, as the window manager leaves it.
  bool ViewHasTheKeyboard() {
    return QApplication::activeWindow() == &Window() && QApplication::focusWidget() == Window().View();
  }

  QtIdlePump pump_;
  TestSimServices sim_;
  std::filesystem::path runtime_;
  std::unique_ptr<CSimApplication> app_;
  HResult lastFrameResult_ = kOk;
  qint64 slowestFrameMs_ = 0;
};
