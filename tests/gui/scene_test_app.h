// A small application object for the framework's window tests: the simulator's window, menus and keys,
// showing the test scene.
#pragma once

#include "app/program/app_framework.h"
#include "tests/gui/test_scene.h"

#include <filesystem>
#include <string>

class SceneTestApp : public CAppFramework {
 public:
  explicit SceneTestApp(FrameworkServices services);

  HResult CreateDeviceObjects() override;
  HResult AttachDeviceObjects() override;
  HResult UpdateFrame() override;
  HResult DrawFrame() override;
  HResult DestroyDeviceObjects() override;

  // Shows this mesh file of the Resources folder, fitted to the test scene, instead of the cube.
  void ShowMeshFile(std::filesystem::path folder, std::string fileName) {
    meshFolder_ = std::move(folder);
    meshFileName_ = std::move(fileName);
  }

  float Angle() const { return angle_; }
  void SetAngle(float angle) { angle_ = angle; }
  TestScene& Scene() { return scene_; }

 private:
  TestScene scene_;
  float angle_ = 0.0f;
  std::filesystem::path meshFolder_;
  std::string meshFileName_;
};
