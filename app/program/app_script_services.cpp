#include "app/program/app_script_services.h"

#include <system_error>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "platform/media/picture_budget.h"
#include "app/scene/land_ray.h"
#include "app/draw/line_drawing.h"
#include "app/scene/scene_meshes.h"
#include "app/program/sim_application.h"
#include "physics/world.h"
#include "script/seam/script_threads.h"
#include "platform/render/render_device.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;
// The on-board view draws its 2-D lines with the zoom as its field of view.
constexpr std::int32_t kOnBoardView = 7;
// What a script sees when the land file does not load (the previous land stays).
constexpr std::int32_t kLandLoadFailed = -1;

}  // namespace

const ScriptInput& AppScriptServices::Input() const { return g_Frame.scriptInput; }

const ScriptFrameInfo& AppScriptServices::Frame() const {
  frame_ = g_Frame.scriptFrame;
  frame_.landTriangleCount = g_LoadedLand.triangleCount;
  return frame_;
}

const CcdImage& AppScriptServices::Ccd() const { return g_Frame.ccdImage; }

// What reaches the device or the windows runs on the frame's thread: the scripts call in from a script
// thread while the frame waits (script/seam/script_threads.h). Lines go over in order without a wait,
// with the camera values they are drawn with taken when the script draws them.
void AppScriptServices::UpdateCamera() {
  RunOnFrameThread([this] {
    if (app_.Device() != nullptr) app_.UpdateCamera();
  });
}

bool AppScriptServices::CameraDirty() const { return g_Camera.dirty != 0; }
void AppScriptServices::SetCameraDirty(bool dirty) { g_Camera.dirty = dirty ? 1 : 0; }
std::int32_t AppScriptServices::ViewMode() const { return g_Camera.viewMode; }
void AppScriptServices::SetViewMode(std::int32_t mode) { g_Camera.viewMode = mode; }
void AppScriptServices::SetViewTarget(std::int32_t chip) { g_Camera.viewTarget = chip; }
float AppScriptServices::Zoom() const { return g_Camera.zoom; }
void AppScriptServices::SetZoom(float degrees) { g_Camera.zoom = degrees; }
float AppScriptServices::FieldOfView() const { return g_Camera.fieldOfView; }
void AppScriptServices::SetFieldOfView(float degrees) { g_Camera.fieldOfView = degrees; }

ScriptView AppScriptServices::GetScriptView() const {
  return {g_Camera.scriptEye.eye, g_Camera.scriptEye.lookAt, g_Camera.scriptEye.up};
}

void AppScriptServices::SetScriptView(const ScriptView& view) {
  g_Camera.scriptEye.eye = view.eye;
  g_Camera.scriptEye.lookAt = view.target;
  g_Camera.scriptEye.up = view.up;
}

void AppScriptServices::DrawLine3D(const Vector3& from, const Vector3& to, std::uint32_t color) {
  RenderDevice* device = app_.Device();
  if (device == nullptr) return;
  QueueOnFrameThread([device, from, to, color] { ::DrawLine3D(*device, from, to, color | kOpaque); });
}

void AppScriptServices::DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t color) {
  RenderDevice* device = app_.Device();
  if (device == nullptr) return;
  const float fieldOfView = g_Camera.viewMode == kOnBoardView ? g_Camera.zoom : g_Camera.fieldOfView;
  QueueOnFrameThread([device, x1, y1, x2, y2, color, fieldOfView, view = g_Camera.viewMatrix] {
    ::DrawLine2D(*device, x1, y1, x2, y2, color | kOpaque, fieldOfView, view);
  });
}

void AppScriptServices::UpdateRegulationMenu() {
  RunOnFrameThread([this] { app_.UpdateRegulationMenu(); });
}

float AppScriptServices::LandRay(const Vector3& origin, const Vector3& direction) const {
  return WorldLandRay(g_World).Distance(origin, direction);
}

bool AppScriptServices::LandLoaded() const { return g_LoadedLand.mesh != nullptr && g_LoadedLand.mesh->Loaded(); }

ScriptLandLoad AppScriptServices::LoadLand(const std::filesystem::path& file, const std::string& landPath,
                                           std::int64_t maxPicturePixels) {
  std::string error;
  LandPictureShare share = LandPictureShare::OfPixels(maxPicturePixels);
  // The drawn land's device copy is replaced in the same load: the next frame draws the new land.
  bool loaded = false;
  RunOnFrameThread([&] { loaded = LoadLandMesh(g_World, g_ProgramPictures, file, error, app_.Device(), &share); });
  const std::int64_t picturePixels = share.DecodedPixels();
  if (!loaded) return {kLandLoadFailed, picturePixels};
  g_ProgramPaths.landPath = landPath;
  g_ProgramPaths.landName = file.filename().string();
  return {0, picturePixels};
}

ScriptFolders AppScriptServices::Folders() const {
  return {g_ProgramPaths.currentDir, g_ProgramPaths.dataDir, g_ProgramPaths.resourcesDir, g_ProgramPaths.modelPath, g_ProgramPaths.landName};
}

void AppScriptServices::PlaceModels(float x, float z, float heading) { app_.PlaceModels(x, z, heading); }
