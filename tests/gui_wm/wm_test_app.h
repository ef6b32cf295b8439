// The simulator's application object on the window manager's display, with the frame loop run by the
// test: frames are made while the test waits, as the program's own loop makes them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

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

// Long enough for a loaded machine; a test that passes never waits this long.
constexpr int kWmDeadlineMs = 60000;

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
  // `done` holds; false when the deadline passed first.
  bool RunFramesUntil(const std::function<bool()>& done, int deadlineMs = kWmDeadlineMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > deadlineMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (app_->active && app_->ready && app_->GetUi().ModalDepth() == 0) app_->RunFrame();
    }
    return true;
  }

  void RunFrames(int count) {
    const std::uint64_t target = app_->FrameCount() + static_cast<std::uint64_t>(count);
    ASSERT_TRUE(RunFramesUntil([&] { return app_->FrameCount() >= target; }));
  }

  // The window manager has put its frame around the window.
  bool Framed() { return Window().isVisible() && Window().frameGeometry() != Window().geometry(); }

  // The window active with its view holding the keyboard, as the window manager leaves it.
  bool ViewHasTheKeyboard() {
    return QApplication::activeWindow() == &Window() && QApplication::focusWidget() == Window().View();
  }

  QtIdlePump pump_;
  TestSimServices sim_;
  std::filesystem::path runtime_;
  std::unique_ptr<CSimApplication> app_;
};
