// The one interface through which the script engines reach the application. Scripts run inside the
// frame drawing; whatever they need of the application (the camera, line drawing, the regulation menu, the
// land, model placement, the input sample and the frame's published values) comes through here, so the
// built-ins run in tests against services that records the calls. The application implements it over its
// real state (app/program/app_script_services.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/vector3.h"

inline constexpr int kAnalogAxisCount = 6;
inline constexpr int kScriptSystemKeyCount = 4;
inline constexpr int kCcdSize = 64;  // the on-board camera picture is kCcdSize × kCcdSize

// The on-board camera picture: element [x × 64 + y] = R5 << 10 | G5 << 5 | B5, x column, y row.
using CcdImage = std::array<std::int32_t, kCcdSize * kCcdSize>;

// What the frame update samples for the scripts each frame: the Ctrl key and the mouse, the
// controller axes and hat, and the four system keys with their edges.
struct ScriptInput {
  std::int32_t ctrlHeld = 0;  // 1 or 0
  std::int32_t mouseLeft = 0;
  std::int32_t mouseRight = 0;
  std::int32_t mouseMiddle = 0;
  std::int32_t mouseX = 0;  // client pixels
  std::int32_t mouseY = 0;
  std::array<std::int32_t, kAnalogAxisCount> analogAxes{};  // action order, truncated
  std::int32_t hatSwitch = 0;
  std::array<std::uint8_t, kScriptSystemKeyCount> systemKeyHeld{};
  std::array<std::uint8_t, kScriptSystemKeyCount> systemKeyPressed{};
  std::array<std::uint8_t, kScriptSystemKeyCount> systemKeyReleased{};
};

// What the frame drawing publishes before the scripts run.
struct ScriptFrameInfo {
  double frameRate = 0.0;  // frames per second
  std::int32_t screenWidth = 0;  // back-buffer pixels
  std::int32_t screenHeight = 0;
  std::int32_t landTriangleCount = 0;  // faces of the loaded land
};

// The script camera: the eye, target and up vector of the script view (view mode -1). Every view but the
// on-board one copies itself here, so reading it gives the view the camera update last made.
struct ScriptView {
  Vector3 eye;
  Vector3 target;
  Vector3 up{0.0f, 1.0f, 0.0f};
};

// The folders and current files the scenario's file built-ins resolve names against.
struct ScriptFolders {
  std::filesystem::path currentDir;
  std::filesystem::path dataDir;
  std::filesystem::path resourcesDir;
  std::string modelPath;
  std::string landName;
};

// What a land load did: code 0 when it loaded, else non-zero; and the pixels of the pictures it decoded,
// by their headers (also when it failed), which the script that asked for it is charged.
struct ScriptLandLoad {
  std::int32_t code = 1;
  std::int64_t picturePixels = 0;
};

class ScriptServices {
 public:
  virtual ~ScriptServices() = default;

  // The input sample and the frame's published values, as of the current frame.
  virtual const ScriptInput& Input() const = 0;
  virtual const ScriptFrameInfo& Frame() const = 0;
  virtual const CcdImage& Ccd() const = 0;

  // Camera. UpdateCamera runs the application's camera update (view, projection, sky) at once.
  virtual void UpdateCamera() = 0;
  virtual bool CameraDirty() const = 0;
  virtual void SetCameraDirty(bool dirty) = 0;
  virtual std::int32_t ViewMode() const = 0;
  virtual void SetViewMode(std::int32_t mode) = 0;
  virtual void SetViewTarget(std::int32_t chip) = 0;
  virtual float Zoom() const = 0;  // on-board field of view, degrees
  virtual void SetZoom(float degrees) = 0;
  virtual float FieldOfView() const = 0;  // degrees
  virtual void SetFieldOfView(float degrees) = 0;
  virtual ScriptView GetScriptView() const = 0;
  virtual void SetScriptView(const ScriptView& view) = 0;

  // One line in the current frame, in world space, or in view coordinates ((0, 0) the centre, y = ±1
  // the top and bottom edges); colour 0xRRGGBB.
  virtual void DrawLine3D(const Vector3& from, const Vector3& to, std::uint32_t color) = 0;
  virtual void DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t color) = 0;

  // Refreshes the menu checks, the world's gravity and breakable flag from g_Regulation.
  virtual void UpdateRegulationMenu() = 0;

  // Distance along direction (in units of its length) from origin to the first face of the loaded
  // land, or kScriptLandRayMiss when nothing is hit or no land is loaded.
  virtual float LandRay(const Vector3& origin, const Vector3& direction) const = 0;
  // Whether a land (its drawing mesh) is loaded.
  virtual bool LandLoaded() const = 0;
  // Loads the land file; on success the land's path becomes landPath and its name the file's name.
  // The code is 0 when loaded, else non-zero, and the previous land stays. A land whose pictures
  // decode to more than maxPicturePixels is refused by their headers before any is decoded.
  virtual ScriptLandLoad LoadLand(const std::filesystem::path& file, const std::string& landPath,
                                  std::int64_t maxPicturePixels) = 0;
  virtual ScriptFolders Folders() const = 0;

  // Stands every model on the land at (x, z) facing heading (radians), as the application's placement does.
  virtual void PlaceModels(float x, float z, float heading) = 0;
};

inline constexpr float kScriptLandRayMiss = 100000.0f;
