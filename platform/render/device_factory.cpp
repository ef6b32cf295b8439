/*
 * Makes render devices through two factories and joins a device to the main window's view.
 * GlDeviceFactory tests whether it can work by making a one-pixel device, and it asks such a probe
 * for the largest multisample count the first time the counts are wanted. Its views pull the
 * device's front texture and repaint each time the device presents. RecordingDeviceFactory makes
 * devices without pictures, with public switches and a counter for tests.
 * PrepareGraphicsApplication must run before the QApplication exists, because every GlDevice
 * shares with the global share context.
 */
#include "platform/render/device_factory.h"

#include "platform/render/gl_device.h"
#include "platform/render/gl_view.h"
#include "platform/ui/main_window.h"
#include "platform/render/recording_device.h"
#include "platform/ui/qt_ui.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

bool GlDeviceFactory::Available(std::string* reason) {
  // The frames are shown in an OpenGL view, which a platform without windows cannot make (even where
  // it can make a context for the device).
  if (!QtPlatformShowsWindows()) {
    // The reason is filled only when the caller passes somewhere to put it.
    if (reason) *reason = "the platform shows no windows";
    return false;
  }
  // A device of one pixel proves that a context with everything we need can be made.
  return GlDevice::Create(1, 1, reason) != nullptr;
}

std::unique_ptr<RenderDevice> GlDeviceFactory::Make(int width, int height) {
  // Samples() is the count chosen through SetSamples, and 0 means none; GlDevice::Create lowers it
  // to what the hardware allows.
  return GlDevice::Create(width, height, nullptr, Samples());
}

std::vector<int> GlDeviceFactory::SampleCounts() {
  // The value -1 means the hardware has not been asked yet. A failed probe stores 0, so no probe
  // is made again.
  if (maxSamples_ < 0) {
    const std::unique_ptr<GlDevice> probe = GlDevice::Create(1, 1, nullptr);
    maxSamples_ = probe ? probe->MaxSamples() : 0;
  }
  std::vector<int> counts;
  // Powers of two from 2 up to the hardware maximum, capped at 16. A maximum of 8 gives 2, 4 and
  // 8, and a maximum of 0 or 1 gives an empty list.
  for (int count = 2; count <= maxSamples_ && count <= 16; count *= 2) counts.push_back(count);
  return counts;
}

QWidget* GlDeviceFactory::MakeView() { return new GlView; }

void GlDeviceFactory::Connect(RenderDevice& device, MainWindow& window) {
  auto* gl = dynamic_cast<GlDevice*>(&device);
  QPointer<GlView> view = qobject_cast<GlView*>(window.View());
  // When the device is not a GlDevice or the window's view is not a GlView, nothing is joined.
  if (!gl || !view) return;
  // The raw device pointer is captured, so Disconnect must run before the device is released.
  view->SetFrameSource([gl] { return gl->FrontTexture(); });
  gl->SetPresentListener([view] {
    // QPointer becomes null if the view is destroyed, so a present after that repaints nothing.
    if (view) view->update();
  });
}

void GlDeviceFactory::Disconnect(MainWindow& window) {
  if (auto* view = qobject_cast<GlView*>(window.View())) {
    // After the frame source is cleared and the view is repainted, the view no longer reads the
    // old device's texture.
    view->SetFrameSource(nullptr);
    view->update();
  }
}

QWidget* RecordingDeviceFactory::MakeView() { return new QWidget; }

bool RecordingDeviceFactory::Available(std::string* reason) {
  if (!available && reason) *reason = "switched off by the test";
  return available;
}

std::unique_ptr<RenderDevice> RecordingDeviceFactory::Make(int width, int height) {
  // The device is not counted when failMake forces a refusal.
  if (failMake) return nullptr;
  ++made;
  return std::make_unique<RecordingDevice>(width, height);
}

void PrepareGraphicsApplication() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }
