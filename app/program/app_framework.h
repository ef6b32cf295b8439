// The application framework: the base class of the application object. It owns the main window and
// the render device, creates, resets and releases the device around the application's device
// objects, switches between a window and full screen, runs the frame loop with its frame limiter,
// holds the nestable pause and shows the framework's error boxes. All of it runs on the main thread.
//
// One OpenGL context stands in for the list of adapters, devices and display modes: there is one
// device, it always renders into a window, and full screen is a borderless window at the desktop's
// size, so there is no display-mode switch and no lost device.
#pragma once

#include "app/errors/framework_errors.h"
#include "platform/time/app_timer.h"
#include "platform/time/clock.h"
#include "platform/render/device_factory.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/menu_types.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui.h"
#include "platform/ui/window_event.h"

#include <QRect>

#include <memory>
#include <span>
#include <string>

class MainWindow;

// What the framework runs on, made once by the program's main (a steady clock, Qt boxes, OpenGL devices,
// Qt's event queue) and outliving the framework. Tests pass their own.
struct FrameworkServices {
  Clock& clock;
  Ui& ui;
  DeviceFactory& devices;
  EventPump& pump;
};

// The window's menu bar and keys.
struct WindowResources {
  std::span<const MenuEntry> menu;
  std::span<const Accelerator> keys;       // while the main window has the keyboard focus
  std::span<const Accelerator> otherKeys;  // while another window of the program has it
};

class CAppFramework : public WindowEventHandler {
 public:
  explicit CAppFramework(FrameworkServices services);
  ~CAppFramework() override;
  CAppFramework(const CAppFramework&) = delete;
  CAppFramework& operator=(const CAppFramework&) = delete;

  // The operations the application fills, in this order.
  virtual HResult AdjustWindow();         // 1: window style for the mode being entered
  virtual HResult AcceptDevice();         // 2: accepts the one device
  virtual HResult SetUpScene() { return kOk; }            // 3: one-time set-up
  virtual HResult CreateDeviceObjects() { return kOk; }   // 4: after every device creation
  virtual HResult AttachDeviceObjects() { return kOk; }   // 5: after every creation or reset
  virtual HResult UpdateFrame() { return kOk; }           // 6
  virtual HResult DrawFrame() { return kOk; }             // 7
  virtual HResult DetachDeviceObjects() { return kOk; }   // 8: before every reset and release
  virtual HResult DestroyDeviceObjects() { return kOk; }  // 9: before the device is released
  virtual HResult ShutDown() { return kOk; }              // 10: final clean-up
  virtual HResult Create();                               // 11
  virtual int Run();                                      // 12
  std::intptr_t HandleMessage(const WindowEvent& event) override;  // 13
  virtual void Pause(int pause);                          // 14: 1 pause, 0 resume; nestable

  HResult RunFrame();
  HResult InitDevice();
  HResult ResetDevice();
  HResult SwitchFullScreen();
  HResult ForceWindow();
  HResult ChooseNewDevice();
  void CloseDevice();
  HResult ShowErrorMessage(HResult code, ErrorKind kind);

  MainWindow* Window() const { return window_.get(); }
  RenderDevice* Device() const { return device_.get(); }
  Ui& GetUi() const { return ui_; }
  std::uint32_t PauseCount() const { return pauseCount_; }
  std::uint64_t FrameCount() const { return frameCount_; }
  bool Quitting() const { return quit_; }

  // State the application reads and sets (names as the application code uses them).
  bool windowed = true;
  bool active = false;
  bool ready = false;
  bool keyboardFocus = false;
  std::uint32_t frameInterval = 33;  // milliseconds between frame starts; 0 = no limit
  bool frameMoving = true;
  bool singleStep = false;
  double time = 0.0;          // application time of the last frame update, seconds
  double elapsedTime = 0.0;   // time since the frame update before, seconds
  int backBufferWidth = 0;
  int backBufferHeight = 0;
  QRect windowBounds;  // the window's place saved for mode switches (MainWindow::Bounds)
  QRect windowClient;  // client rectangle saved for mode switches
  float fps = 0.0f;
  std::string windowTitle = "OpenGL Application";
  bool useDepthBuffer = false;
  int creationWidth = 400;
  int creationHeight = 300;
  WindowResources resources;

 protected:
  Clock& GetClock() const { return clock_; }

 private:
  void ReleaseDevice();
  void SaveWindowRects();
  // The back buffer takes the window's client size, or the desktop's in full screen.
  void SizeBackBuffer();

  Clock& clock_;
  Ui& ui_;
  DeviceFactory& devices_;
  EventPump& pump_;
  AppTimer timer_;

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<RenderDevice> device_;
  bool graphicsOpen_ = false;  // Create found a working graphics system
  bool quit_ = false;
  bool destroying_ = false;  // the window's last events during destruction are not acted on
  std::uint32_t pauseCount_ = 0;
  std::uint32_t lastFrameStart_ = 0;
  std::uint64_t frameCount_ = 0;
  // Frame-rate measurement.
  double fpsLastTime_ = 0.0;
  std::uint32_t fpsFrames_ = 0;
};
