// CSimApplication: the simulator's one application object on the framework. It owns the program's
// folders and current files, makes and releases the device objects (meshes, HUD textures, fonts, the
// line buffer, the light and render states) around every device creation, reset and release, sets the
// scene up once, places the models and runs the frames.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_framework.h"
#include "app/app_script_shell.h"
#include "app/camera.h"
#include "platform/settings/app_settings.h"
#include "platform/input/input_state.h"
#include "platform/render/texture_font.h"

// The program's folders: the base, its Resources and Data subfolders, and the working folder.
extern std::filesystem::path g_ExeDir;
extern std::filesystem::path g_ResourcesDir;
extern std::filesystem::path g_DataDir;
extern std::filesystem::path g_CurrentDir;
// Path and file name of the current model, land and scenario.
extern std::string g_ModelPath, g_ModelName;
extern std::string g_LandPath, g_LandName;
extern std::string g_ScenarioPath, g_ScenarioName;

class CSimApplication;
extern CSimApplication* g_App;

class CSimApplication : public CAppFramework {
 public:
  // `baseFolder` empty: the program's own folder. When it has no Resources folder the current folder
  // becomes the base instead.
  explicit CSimApplication(FrameworkServices services = {}, std::filesystem::path baseFolder = {});
  ~CSimApplication() override;

  // The table of operations, in the framework's order.
  HResult SetUpScene() override;            // 3
  HResult CreateDeviceObjects() override;   // 4
  HResult AttachDeviceObjects() override;   // 5
  HResult UpdateFrame() override;           // 6
  HResult DrawFrame() override;             // 7
  HResult DetachDeviceObjects() override;   // 8
  HResult DestroyDeviceObjects() override;  // 9
  HResult ShutDown() override;              // 10
  std::intptr_t HandleMessage(const WindowEvent& event) override;  // 13

  // Where the viewer stands and looks this frame: the camera's step, the device's projection, view and
  // world transforms, then UpdateUnderwaterColors. Called by the frame drawing inside the scene.
  HResult UpdateCamera();
  // The underwater tint into the light, the sky's materials, and the sky drawn around the eye.
  void UpdateUnderwaterColors();

  // Model placement (see scene_placement.h).
  HResult PlaceModels(float x, float z, float heading);
  HResult ResetModels(float height, float heading);

  // The Regulation menu's checks from g_Regulation, and what they switch in the world: gravity on or
  // off, and joints breakable unless Unbreakable is on.
  void UpdateRegulationMenu();

  // Why the last device-object creation or restoration failed.
  const std::string& LastError() const { return lastError_; }

  int showSplash = 1;
  std::unique_ptr<CTextureFont> smallFont;
  std::unique_ptr<CTextureFont> largeFont;
  InputState input{};
  AppSettings settings;
  // What the script engines reach the shell through.
  AppScriptShell scriptShell{*this};

 private:
  void RestoreFonts(RenderDevice& device);
  void ReleaseFonts(RenderDevice& device);
  void SetDeviceStates(RenderDevice& device);

  CameraFrame cameraFrame_;
  TextureId smallFontTexture_;
  TextureId largeFontTexture_;
  std::string lastError_;
};
