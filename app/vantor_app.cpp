/*
 * Runs the test scene as a minimal framework application. The constructor sets the window and
 * frame defaults. The device callbacks map onto TestScene's Create, SetUpDevice and Release, and
 * each frame update advances the cube's angle, which Draw renders.
 */
#include "app/vantor_app.h"

#include "platform/main_window.h"

#include "resources/accelerators.h"
#include "resources/main_menu.h"
#include "resources/menu_commands.h"

namespace {
constexpr int kFramesPerSecond = 30;
constexpr float kTurnPerSecond = 0.5f;  // radians
}  // namespace

VantorApp::VantorApp(FrameworkServices services) : CAppFramework(services) {
  windowTitle = "Vantor 1.5.B19f";
  creationWidth = 640;
  creationHeight = 480;
  useDepthBuffer = true;
  // Integer division gives 33 ms per frame.
  frameInterval = 1000 / kFramesPerSecond;
  resources = {MainMenu(), MainAccelerators(), OtherAccelerators()};
}

HResult VantorApp::CreateDeviceObjects() { return scene_.Create(*Device()) ? kOk : kFail; }

HResult VantorApp::AttachDeviceObjects() {
  scene_.SetUpDevice(*Device());
  return kOk;
}

HResult VantorApp::UpdateFrame() {
  // The angle grows by kTurnPerSecond per unit of elapsedTime.
  angle_ += static_cast<float>(elapsedTime) * kTurnPerSecond;
  return kOk;
}

HResult VantorApp::DrawFrame() {
  scene_.Draw(*Device(), angle_);
  return kOk;
}

HResult VantorApp::DestroyDeviceObjects() {
  scene_.Release(*Device());
  return kOk;
}

std::intptr_t VantorApp::HandleMessage(const WindowEvent& event) {
  // The simulator keeps making frames while minimised: its scripts run in the drawing.
  if (event.message == WindowMessage::Size && event.param == static_cast<std::uint32_t>(SizeKind::Minimized)) {
    return 0;
  }
  if (event.message == WindowMessage::Command && event.param == kCmdLimitFps) {
    // The command toggles the interval between 33 and 0, and the menu check follows whether it is
    // non-zero.
    frameInterval = frameInterval == 1000 / kFramesPerSecond ? 0 : 1000 / kFramesPerSecond;
    Window()->SetChecked(kCmdLimitFps, frameInterval != 0);
    return 0;
  }
  return CAppFramework::HandleMessage(event);
}
