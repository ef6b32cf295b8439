// An application started on a RecordingDevice with the generated Resources folder: the meshes, HUD
// pictures and the start model are loaded, so the drawing functions can be called one by one and
// their device calls read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program/sim_application.h"
#include "platform/time/clock.h"
#include "platform/render/device_factory.h"
#include "platform/render/recording_device.h"
#include "tests/app/headless_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/test_settings_file.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"

class DrawingFixture : public ::testing::Test, protected HeadlessServices {
 protected:
  void SetUp() override {
    TestApplication();
    app = std::make_unique<CSimApplication>(Services(), std::filesystem::path(VANTOR_BIN_DIR), Sim());
    ASSERT_EQ(app->Create(), kOk) << app->LastError();
    device = static_cast<RecordingDevice*>(app->Device());
  }
  void TearDown() override {
    if (app) app->CloseDevice();
    app.reset();
    std::filesystem::current_path(VANTOR_BIN_DIR);
  }

  std::unique_ptr<CSimApplication> app;
  RecordingDevice* device = nullptr;
};
