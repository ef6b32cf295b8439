// Makes the framework's RenderDevice and connects it to the window that shows its frames.
#pragma once

#include "platform/render/render_device.h"

#include <memory>
#include <string>
#include <vector>

class MainWindow;
class QWidget;

class DeviceFactory {
 public:
  virtual ~DeviceFactory() = default;
  // Whether devices can be made at all; a reason when not.
  virtual bool Available(std::string* reason) = 0;
  // A device with a back buffer of this size, or null.
  virtual std::unique_ptr<RenderDevice> Make(int width, int height) = 0;
  // The widget that shows the device's frames in the main window.
  virtual QWidget* MakeView() = 0;
  // Shows the device's presented frames in the window (nothing for a device without pictures).
  virtual void Connect(RenderDevice& device, MainWindow& window) = 0;
  // Stops showing the device's frames; called before the device is released.
  virtual void Disconnect(MainWindow& window) = 0;
  // The multisample counts the devices can offer (none: an empty list), and the count that the next
  // device made uses (0: none).
  virtual std::vector<int> SampleCounts() { return {}; }
  void SetSamples(int samples) { samples_ = samples; }
  int Samples() const { return samples_; }

 private:
  int samples_ = 0;
};

// OpenGL devices shown in the window's GlView.
class GlDeviceFactory : public DeviceFactory {
 public:
  bool Available(std::string* reason) override;
  std::unique_ptr<RenderDevice> Make(int width, int height) override;
  QWidget* MakeView() override;
  void Connect(RenderDevice& device, MainWindow& window) override;
  void Disconnect(MainWindow& window) override;
  std::vector<int> SampleCounts() override;

 private:
  int maxSamples_ = -1;  // asked once
};

// Recording devices, for framework tests without a display.
class RecordingDeviceFactory : public DeviceFactory {
 public:
  bool available = true;
  bool failMake = false;
  int made = 0;
  bool Available(std::string* reason) override;
  std::unique_ptr<RenderDevice> Make(int width, int height) override;
  QWidget* MakeView() override;
  void Connect(RenderDevice&, MainWindow&) override {}
  void Disconnect(MainWindow&) override {}
};

// Sets what the OpenGL devices and views need before the QApplication is made: shared contexts.
void PrepareGraphicsApplication();
