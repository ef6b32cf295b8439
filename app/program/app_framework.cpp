/*
 * Implements the framework's life cycle. Create checks for graphics, makes and centres the main
 * window, starts the timer, and runs SetUpScene and then InitDevice. InitDevice sizes the back
 * buffer, makes the device and runs CreateDeviceObjects and AttachDeviceObjects, undoing all of it
 * on failure. Run pumps events and lets DecideFrame choose between waiting, sleeping and RunFrame.
 * The pause count and the ready and active flags gate frames. Mode switches and device choices
 * detach, rebuild and reattach the device objects, and every must-exit error ends in a Close
 * message that stops the loop.
 */
#include "app/program/app_framework.h"

#include "platform/time/frame_due.h"
#include "platform/render/gl_view.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"

#include <QGuiApplication>

CAppFramework::CAppFramework(FrameworkServices services)
    : clock_(services.clock), ui_(services.ui), devices_(services.devices), pump_(services.pump), timer_(clock_) {}

// destroying_ is set first so that HandleMessage ignores the events the window sends while it is
// torn down; the device is disconnected and freed before the window it was connected to.
CAppFramework::~CAppFramework() {
  destroying_ = true;
  if (device_ && window_) devices_.Disconnect(*window_);
  device_.reset();
  window_.reset();
  ui_.SetOwner(nullptr);  // the boxes no longer have the main window to sit on
}

HResult CAppFramework::AdjustWindow() {
  if (!window_) return kOk;
  if (windowed) {
    window_->LeaveFullScreen(windowBounds);
  } else {
    window_->EnterFullScreen();
  }
  return kOk;
}

HResult CAppFramework::AcceptDevice() { return kOk; }

void CAppFramework::SaveWindowRects() {
  // Needs window_ to exist; the client rectangle is kept at origin zero, since only its width and
  // height are read later.
  windowBounds = window_->Bounds();
  windowClient = QRect(QPoint(0, 0), window_->ClientSize());
}

HResult CAppFramework::Create() {
  std::string reason;
  // This box is shown before the main window is made, and the framework stays without window or
  // device.
  if (!devices_.Available(&reason)) {
    ui_.ShowMessage(FrameworkErrorMessage(kErrNoGraphics, ErrorKind::MustExit), windowTitle, MessageIcon::Error);
    return kErrNoGraphics;
  }
  graphicsOpen_ = true;
  // A second Create keeps the window already made.
  if (!window_) {
    window_ = std::make_unique<MainWindow>(*this, devices_.MakeView(), resources.menu, resources.keys,
                                           resources.otherKeys);
    window_->setWindowTitle(QString::fromUtf8(windowTitle.c_str()));
    ui_.SetOwner(window_.get());
    window_->SetClientSize(creationWidth, creationHeight);
    window_->PlaceCentred();
    window_->show();
    window_->MarkSizeSettled(window_->ClientSize());
  }
  SaveWindowRects();
  timer_.Run(TimerCommand::Start);
  HResult result = SetUpScene();
  // From here a window exists, so either failure's must-exit box also posts Close.
  if (Failed(result)) {
    graphicsOpen_ = false;
    return ShowErrorMessage(result, ErrorKind::MustExit);
  }
  result = InitDevice();
  if (Failed(result)) {
    graphicsOpen_ = false;
    return ShowErrorMessage(result, ErrorKind::MustExit);
  }
  // Run hands ready to DecideFrame, so frames can start from now on.
  ready = true;
  return kOk;
}

void CAppFramework::SizeBackBuffer() {
  // In full screen the desktop size wins, so a 1920×1080 desktop gives a 1920×1080 back buffer
  // whatever client size was saved.
  if (windowed) {
    backBufferWidth = windowClient.width();
    backBufferHeight = windowClient.height();
  } else {
    const QRect desktop = window_->DesktopRect();
    backBufferWidth = desktop.width();
    backBufferHeight = desktop.height();
  }
}

HResult CAppFramework::InitDevice() {
  // The window takes its mode's style first, so SizeBackBuffer reads the size it ends up with.
  AdjustWindow();
  SizeBackBuffer();
  if (Failed(AcceptDevice())) return kErrNoCompatibleDevices;
  device_ = devices_.Make(backBufferWidth, backBufferHeight);
  if (!device_) return kFail;
  if (windowed) window_->SetBounds(windowBounds);
  devices_.Connect(*device_, *window_);
  HResult result = CreateDeviceObjects();
  if (!Failed(result)) result = AttachDeviceObjects();
  if (!Failed(result)) {
    active = true;
    return kOk;
  }
  // On failure the objects are detached, destroyed and the device released, so a later InitDevice
  // starts from nothing; result keeps the first failure.
  DetachDeviceObjects();
  DestroyDeviceObjects();
  ReleaseDevice();
  return result;
}

void CAppFramework::ReleaseDevice() {
  if (!device_) return;
  devices_.Disconnect(*window_);
  device_.reset();
}

HResult CAppFramework::ResetDevice() {
  HResult result = DetachDeviceObjects();
  if (Failed(result)) return result;
  // A missing device and a refused resize both report kErrResizeFailed, and in both cases the
  // objects are left detached.
  if (!device_ || !device_->Resize(backBufferWidth, backBufferHeight)) return kErrResizeFailed;
  result = AttachDeviceObjects();
  if (Failed(result)) return result;
  if (!frameMoving) {
    // One frame update shows the new state of a stopped scene; the timer does not move.
    singleStep = true;
    timer_.Run(TimerCommand::Start);
    timer_.Run(TimerCommand::Stop);
  }
  return kOk;
}

HResult CAppFramework::RunFrame() {
  if (!device_) return kOk;
  const double appTime = timer_.Run(TimerCommand::ApplicationTime);
  const double elapsed = timer_.Run(TimerCommand::ElapsedTime);
  // While the scene moves, a frame with zero elapsed time is skipped entirely, so UpdateFrame
  // never sees a zero step.
  if (elapsed == 0.0 && frameMoving) return kOk;
  // A stopped scene is updated only for a single step; singleStep is cleared only after a
  // successful update, so a failed one tries again.
  if (frameMoving || singleStep) {
    time = appTime;
    elapsedTime = elapsed;
    const HResult result = UpdateFrame();
    if (Failed(result)) return result;
    singleStep = false;
  }
  const HResult result = DrawFrame();
  if (Failed(result)) return result;
  ++frameCount_;
  ++fpsFrames_;
  const double now = timer_.Run(TimerCommand::AbsoluteTime);
  // The rate is measured over spans of more than a second: 45 frames in 1.5 s gives fps 30, and
  // the count restarts.
  if (now - fpsLastTime_ > 1.0) {
    fps = static_cast<float>(fpsFrames_ / (now - fpsLastTime_));
    fpsLastTime_ = now;
    fpsFrames_ = 0;
  }
  device_->Present();
  return kOk;
}

int CAppFramework::Run() {
  while (!quit_) {
    // Events are handled before each decision, and a Close among them ends the loop before another
    // frame.
    pump_.ProcessPending();
    if (quit_) break;
    FrameLoopInput in;
    in.now = clock_.Milliseconds();
    in.lastFrameStart = lastFrameStart_;
    in.frameInterval = frameInterval;
    in.active = active;
    in.ready = ready;
    in.pauseDepth = pauseCount_;
    in.modalDepth = ui_.ModalDepth();
    const FrameDecision decision = DecideFrame(in);
    lastFrameStart_ = decision.lastFrameStart;
    switch (decision.action) {
      case FrameAction::WaitForEvents: pump_.WaitForEvents(-1); break;
      case FrameAction::Sleep: pump_.WaitForEvents(static_cast<int>(decision.sleepMs)); break;
      case FrameAction::StartInterval: break;
      case FrameAction::RunFrame:
        // A failed frame closes the program through the same Close path as the window's close
        // button.
        if (Failed(RunFrame())) HandleMessage({WindowMessage::Close});
        break;
    }
  }
  return 0;
}

void CAppFramework::Pause(int pause) {
  // A resume never takes the count below zero, and ready needs both no pause and a device.
  if (pause) {
    ++pauseCount_;
  } else if (pauseCount_ > 0) {
    --pauseCount_;
  }
  ready = pauseCount_ == 0 && device_ != nullptr;
  // Only the first pause and the last resume touch the timer: Pause(1) twice then Pause(0) twice
  // stops it at the first call and starts it at the last.
  if (pause && pauseCount_ == 1 && frameMoving) timer_.Run(TimerCommand::Stop);
  if (!pause && pauseCount_ == 0 && frameMoving) timer_.Run(TimerCommand::Start);
}

HResult CAppFramework::SwitchFullScreen() {
  if (!device_) return kFail;
  ready = false;
  // Bounds are saved only when leaving a window, so returning to a window restores its last place.
  if (windowed) SaveWindowRects();
  windowed = !windowed;
  AdjustWindow();
  SizeBackBuffer();
  window_->MarkSizeSettled(QSize(backBufferWidth, backBufferHeight));
  const HResult result = ResetDevice();
  // A failure while entering full screen returns kFail; a failure while returning to a window
  // rebuilds the device through ForceWindow.
  if (Failed(result)) {
    if (!windowed) return kFail;
    return ForceWindow();
  }
  if (windowed) window_->SetBounds(windowBounds);
  ready = true;
  return kOk;
}

HResult CAppFramework::ForceWindow() {
  windowed = true;
  ready = false;
  DetachDeviceObjects();
  DestroyDeviceObjects();
  // The count of objects still alive is taken before the device is released; any left over is a
  // must-exit error.
  const int left = device_ ? device_->LiveObjectCount() : 0;
  ReleaseDevice();
  if (left != 0) return ShowErrorMessage(kErrNonZeroRefCount, ErrorKind::MustExit);
  const HResult result = InitDevice();
  if (Failed(result)) return ShowErrorMessage(result, ErrorKind::MustExit);
  ready = true;
  return kOk;
}

HResult CAppFramework::ChooseNewDevice() {
  const bool wasWindowed = windowed;
  // A full-screen program first returns to a window for the device box; if that fails, the program
  // closes.
  if (!windowed && Failed(SwitchFullScreen())) {
    ui_.ShowMessage(FrameworkErrorMessage(kErrResizeFailed, ErrorKind::MustExit), windowTitle, MessageIcon::Error);
    HandleMessage({WindowMessage::Close});
    return kFail;
  }
  DeviceChoice choice{wasWindowed, devices_.Samples(), devices_.SampleCounts()};
  if (!ui_.ChooseDevice(choice)) {
    // Cancelled: the screen mode it was in comes back.
    if (!wasWindowed && Failed(SwitchFullScreen())) return ShowErrorMessage(kErrResizeFailed, ErrorKind::MustExit);
    return kOk;
  }
  // The device is made anew in the chosen mode, with all its objects.
  ready = false;
  active = false;
  // The window is windowed here in either case, so the saved bounds are its windowed place.
  SaveWindowRects();
  DetachDeviceObjects();
  DestroyDeviceObjects();
  ReleaseDevice();
  windowed = choice.windowed;
  // The chosen samples reach the factory before InitDevice makes the new device.
  devices_.SetSamples(choice.samples);
  const HResult result = InitDevice();
  if (Failed(result)) return ShowErrorMessage(result, ErrorKind::MustExit);
  ready = true;
  return kOk;
}

void CAppFramework::CloseDevice() {
  active = false;
  ready = false;
  // Objects are torn down only when a device exists; ShutDown runs in either case.
  if (device_) {
    DetachDeviceObjects();
    DestroyDeviceObjects();
    ReleaseDevice();
  }
  ShutDown();
}

HResult CAppFramework::ShowErrorMessage(HResult code, ErrorKind kind) {
  // Must-exit errors use the error icon and post Close when a window exists; warnings only show
  // the box, and both return code.
  const MessageIcon icon = kind == ErrorKind::MustExit ? MessageIcon::Error : MessageIcon::Warning;
  ui_.ShowMessage(FrameworkErrorMessage(code, kind), windowTitle, icon);
  if (kind == ErrorKind::MustExit && window_) HandleMessage({WindowMessage::Close});
  return code;
}

std::intptr_t CAppFramework::HandleMessage(const WindowEvent& event) {
  if (destroying_) return 0;
  switch (event.message) {
    case WindowMessage::Size: {
      // A minimized or hidden window makes the program inactive; any other size kind makes it
      // active.
      const auto kind = static_cast<SizeKind>(event.param);
      active = kind != SizeKind::Minimized && kind != SizeKind::Hidden;
      return 0;
    }
    case WindowMessage::SetFocus: keyboardFocus = true; return 0;
    case WindowMessage::KillFocus: keyboardFocus = false; return 0;
    case WindowMessage::Close:
      // A repeated Close is ignored, so the device is torn down once; the window is hidden, and
      // Run's loop stops on quit_.
      if (quit_) return 0;
      CloseDevice();
      quit_ = true;
      if (window_) window_->hide();
      return 0;
    case WindowMessage::EnterMenuLoop:
    // A menu loop or a move or resize pauses frames until its matching exit message.
    case WindowMessage::EnterSizeMove: Pause(1); return 0;
    case WindowMessage::ExitMenuLoop: Pause(0); return 0;
    case WindowMessage::ExitSizeMove:
      Pause(0);
      // A resize from 400×300 to 640×480 sets the back buffer to 640×480 and resets the device at
      // that size.
      if (active && windowed && window_) {
        const QSize client = window_->ClientSize();
        windowBounds = window_->Bounds();
        windowClient = QRect(QPoint(0, 0), client);
        if (device_ && (client.width() != backBufferWidth || client.height() != backBufferHeight)) {
          ready = false;
          backBufferWidth = client.width();
          backBufferHeight = client.height();
          if (Failed(ResetDevice())) {
            ShowErrorMessage(kErrResizeFailed, ErrorKind::MustExit);
            return 0;
          }
          // ready comes back only if no other pause is still held.
          ready = pauseCount_ == 0;
        }
      }
      return 0;
    case WindowMessage::Command:
      switch (event.param) {
        case kCmdChangeDevice:
          // Both commands are ignored while inactive or not ready, and a failure leaves its pause
          // held while the program closes.
          if (active && ready) {
            Pause(1);
            if (!Failed(ChooseNewDevice())) Pause(0);
          }
          return 0;
        case kCmdToggleFullScreen:
          if (active && ready) {
            Pause(1);
            if (Failed(SwitchFullScreen())) {
              ShowErrorMessage(kErrResizeFailed, ErrorKind::MustExit);
              return 0;
            }
            Pause(0);
          }
          return 0;
        case kCmdExit: HandleMessage({WindowMessage::Close}); return 0;
        default: return 0;
      }
    case WindowMessage::DropFiles: return 0;
  }
  return 0;
}
