/*
 * A test application on the framework that draws a turning scene, which is a cube or a mesh file
 * scaled to the cube's size. The constructor sets the window, depth buffer and frame pace.
 * Creating device objects loads the optional mesh before the scene is created, and each update
 * advances the angle that drawing passes to the scene.
 */
#include "tests/gui/scene_test_app.h"

#include "platform/ui/main_window.h"
#include "platform/media/mesh_file.h"

#include "resources/accelerators.h"
#include "resources/main_menu.h"
#include "resources/menu_commands.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFramesPerSecond = 30;
constexpr float kTurnPerSecond = 0.5f;  // radians

// Scales a mesh about the origin so that it fits the test scene's cube.
MeshData FitMesh(MeshData mesh) {
  float extent = 0.0f;
  for (const MeshVertex& v : mesh.vertices) {
    for (float c : v.position) extent = std::max(extent, std::abs(c));
  }
  // An empty mesh, or one with every coordinate at zero, stays unscaled, so there is no division
  // by zero.
  if (extent <= 0.0f) return mesh;
  const float scale = TestSceneLayout::kHalfSize / extent;
  for (MeshVertex& v : mesh.vertices) {
    for (float& c : v.position) c *= scale;
  }
  return mesh;
}

}  // namespace

SceneTestApp::SceneTestApp(FrameworkServices services) : CAppFramework(services) {
  windowTitle = "Vantor 1.5.B19f";
  creationWidth = 640;
  creationHeight = 480;
  useDepthBuffer = true;
  // Integer division gives a 33 ms interval.
  frameInterval = 1000 / kFramesPerSecond;
  resources = {MainMenu(), MainAccelerators(), OtherAccelerators()};
}

HResult SceneTestApp::CreateDeviceObjects() {
  if (!meshFileName_.empty()) {
    // A mesh that does not load leaves the cube in its place.
    CMeshFile file("CD3DFile_Mesh", g_ProgramPictures);
    std::string error;
    if (file.Load(meshFolder_, meshFileName_, error)) scene_.SetMainMesh(FitMesh(file.Data()));
  }
  return scene_.Create(*Device()) ? kOk : kFail;
}

HResult SceneTestApp::AttachDeviceObjects() {
  scene_.SetUpDevice(*Device());
  return kOk;
}

HResult SceneTestApp::UpdateFrame() {
  // A 1/30 s frame adds about 0.0167 radians.
  angle_ += static_cast<float>(elapsedTime) * kTurnPerSecond;
  return kOk;
}

HResult SceneTestApp::DrawFrame() {
  scene_.Draw(*Device(), angle_);
  return kOk;
}

HResult SceneTestApp::DestroyDeviceObjects() {
  scene_.Release(*Device());
  return kOk;
}
