// CSimApplication: the simulator's one application object on the framework. It owns the program's
// folders and current files, makes and releases the device objects (meshes, HUD textures, fonts, the
// line buffer, the light and render states) around every device creation, reset and release, sets the
// scene up once, places the models and runs the frames.
//
// Where it is defined: sim_application.cpp holds the construction, the framework's operations but the
// drawing, the input devices, the camera and the pause; sim_application_drawing.cpp holds the drawing
// (DrawFrame and its inputs, the viewer, the HUD text). What it hands on has owners of its own: the
// menus' host (app_menu_host.h), the model files and logs (app/menus/model_files.h), the Regulation menu
// (app/menus/regulation_menu.h), the script services (app_script_services.h) and the input as FrameInput
// (app_frame_input.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/bridges/app_network.h"
#include "app/bridges/app_scripts.h"
#include "app/draw/frame_drawing.h"
#include "app/frame/frame_input.h"
#include "app/frame/frame_network.h"
#include "app/frame/frame_partners.h"
#include "app/menus/log_game_files.h"
#include "app/menus/menu_requests.h"
#include "app/menus/model_files.h"
#include "app/scene/camera.h"
#include "app/program/app_framework.h"
#include "app/program/app_menu_host.h"
#include "app/program/app_script_services.h"
#include "app/paths/program_paths.h"
#include "platform/input/input_state.h"
#include "platform/render/script_text_font.h"
#include "platform/render/texture_font.h"
#include "platform/settings/app_settings.h"

class CInputDeviceSet;
struct MenuState;
class LandRay;
class MidiOut;
class SettingsStore;
class Sound;

// What the application runs on besides the framework's services. The settings store and the MIDI
// output are made once by the program's main (the user's settings file, FluidSynth with the General
// MIDI soundfont) and outlive the application; tests pass their own.
//
// The input, the network and the frame's partners are made of the application itself in the program
// (the input devices of its main window, the network play of app_network.h, its menus' requests, log
// and courses, scene scripts and HUD text), so the application makes them; null members keep those.
// Tests pass recording ones in their place.
struct SimServices {
  SettingsStore& settings;
  MidiOut& midi;
  FrameInput* input = nullptr;
  FrameNetwork* network = nullptr;  // brought by the services: no other players are drawn
  // The address the program's own network session binds to; empty: every interface (tests: 127.0.0.1).
  std::string networkBindAddress{};
  // The frame update's courses, log and replay, menu requests and Reset scripts, and the HUD text of
  // the frame drawing, in place of the program's own; tests pass recording ones.
  FrameCourses* courses = nullptr;
  FrameReplay* replay = nullptr;
  FrameMenuRequests* menuRequests = nullptr;
  FrameScripts* scripts = nullptr;
  HudDrawing* hud = nullptr;
  // An observer of the frame update's steps; none in the program.
  FrameTrace* trace = nullptr;
};

// Besides the framework's operations it implements what the network dialog needs of it (the pause),
// and the frame drawing's viewer and HUD text; the other parts of a frame come from the objects it
// owns (the menus' host, requests and log and course steps, the scene scripts and the network play).
class CSimApplication : public CAppFramework, private SceneView, private HudDrawing {
 public:
  // `baseFolder` empty: the program's own folder. When it has no Resources folder the current folder
  // becomes the base instead.
  // The settings are read here, before the window exists.
  CSimApplication(FrameworkServices services, std::filesystem::path baseFolder, SimServices sim);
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
  // Zeroes every input device's state (a key still held gives a new edge on its next event), then
  // pauses or resumes the framework. The network dialog pauses through it too.
  void Pause(int pause) override;  // 14

  // The input devices: made by the one-time set-up, read once per frame, freed by the final
  // clean-up. Without them every read leaves the input as it was.
  HResult InitInput();
  void UpdateInput(InputState& state);
  void ClearInputState(InputState& state);
  void DeleteInputDevices();
  CInputDeviceSet* InputDevices() { return inputDevices_.get(); }

  // Where the viewer stands and looks this frame: the camera's step, the device's projection, view and
  // world transforms, then UpdateUnderwaterColors. Called by the frame drawing inside the scene.
  HResult UpdateCamera();
  // The underwater tint into the light, the sky's materials, and the sky drawn around the eye.
  void UpdateUnderwaterColors();

  // Stands the models at (x, z) with the program's records and scripts (see scene_placement.h).
  HResult PlaceModels(float x, float z, float heading);

  // The Regulation menu's checks from g_Regulation, and what they switch in the world (see
  // regulation_menu.h).
  void UpdateRegulationMenu();

  // The model files and logs that the menus, drops and the load channel open.
  ModelFiles& Models() { return modelFiles_; }
  // The menus' dialogs, load channel and waiting files.
  MenuState& Menus() { return *menuState_; }

  // Why the last device-object creation or restoration failed.
  const std::string& LastError() const { return lastError_; }

  SettingsStore& SettingsFile() { return settingsStore_; }
  Sound& GetSound() { return *sound_; }
  // What the script engines reach the application through.
  AppScriptServices& GetScriptServices() { return scriptServices_; }
  // The HUD's two texture fonts.
  const CTextureFont& SmallFont() const { return *smallFont_; }
  const CTextureFont& LargeFont() const { return *largeFont_; }
  // The program's network play; null when the services brought their own network.
  AppNetwork* Network() { return ownNetwork_.get(); }

  // The input the frames read, with the requests the menu's commands leave in it, and the settings
  // that the commands and dialogs change and the final clean-up writes back.
  InputState input{};
  AppSettings settings;

 private:
  void RestoreFonts(RenderDevice& device);
  void ReleaseFonts(RenderDevice& device);
  void SetDeviceStates(RenderDevice& device);
  // The axes and hat as the devices give them, copied into g_Frame.scriptInput for the scripts.
  void PublishAxes();
  FrameDrawingInputs DrawingInputs();

  // The frame drawing's viewer (the camera's step) and view menu, and its HUD text over the fonts.
  void UpdateView() override;
  void ShowScriptViewInMenu() override;
  void DrawHud(const HudState& state, HudMemory& memory) override;

  // Declared first, so that they outlive the members below that may still reach them (the pause,
  // which the network dialog calls, reads the input devices).
  FrameDrawingState drawState_;  // what the frame drawing keeps between frames
  int showSplash_ = 1;
  std::unique_ptr<CTextureFont> smallFont_;
  std::unique_ptr<CTextureFont> largeFont_;
  AppScriptServices scriptServices_{*this};
  std::unique_ptr<CInputDeviceSet> inputDevices_;
  PublishedInput publishedInput_{};

  SettingsStore& settingsStore_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<FrameInput> ownInput_;
  FrameInput* frameInput_;
  std::unique_ptr<AppNetwork> ownNetwork_;  // the program's network play, unless the services bring one
  FrameNetwork* network_;
  NoRemotePlayers noRemotePlayers_;  // what the drawing sees when the services bring the network
  RemotePlayers* remotePlayers_;
  std::unique_ptr<LandRay> landRay_;
  std::unique_ptr<MenuState> menuState_;
  ModelFiles modelFiles_;

  // The other parts of a frame, and the ones the services brought in their place.
  AppMenuHost menuHost_{*this};
  MenuRequests menuRequests_{menuHost_, modelFiles_};
  LogAndCourseFrames logAndCourses_{menuHost_};
  SceneScripts sceneScripts_{scriptServices_};
  FrameCourses* courses_;
  FrameReplay* replay_;
  FrameMenuRequests* requests_;
  FrameScripts* scripts_;
  HudDrawing* hud_;
  FrameTrace* trace_;

  CameraFrame cameraFrame_;
  TextureId smallFontTexture_;
  TextureId largeFontTexture_;
  ScriptTextFont scriptFont_;
  std::string lastError_;
};
