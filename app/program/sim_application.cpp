/*
 * Runs the simulator's side of the framework: the constructor picks each frame partner (either one
 * the services pass in or one it owns), reads the settings and fixes the folders. SetUpScene loads
 * the start model and scenario once. The device-object operations build, restore, invalidate and
 * free what belongs to each render device. UpdateFrame hands one frame to RunFrameUpdate, and
 * ShutDown frees everything and writes the settings back. All of these steps work on shared
 * globals (g_World, g_ModelTables, g_Camera, g_ProgramPaths, g_Frame), so they rely on the
 * framework calling them in its fixed order.
 */
#include "app/program/sim_application.h"

#include "app/menus/command_requests.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <system_error>
#include <utility>

#include "app/program/app_frame_input.h"
#include "app/bridges/app_scripts.h"
#include "app/draw/basic_scene_drawing.h"
#include "app/frame/frame_state.h"
#include "app/frame/frame_update.h"
#include "app/scene/land_ray.h"
#include "app/frame/sound.h"
#include "app/scene/land_loader.h"
#include "platform/media/picture_budget.h"
#include "app/menus/log_game_files.h"
#include "app/scene/scene_meshes.h"
#include "app/scene/scene_placement.h"
#include "app/scene/scene_states.h"
#include "app/scene/camera.h"
#include "app/menus/menu_commands.h"
#include "app/menus/menu_requests.h"
#include "app/menus/menu_state.h"
#include "app/menus/regulation_menu.h"
#include "assets/resource_names.h"
#include "model/game_file.h"
#include "model/key_stepping.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "model/rings.h"
#include "net/lobby_registration.h"
#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "base/random.h"
#include "physics/regulation.h"
#include "base/scalar_math.h"
#include "physics/wind.h"
#include "physics/world.h"
#include "platform/ui/main_window.h"
#include "platform/render/render_matrix.h"
#include "base/view_transforms.h"
#include "platform/input/input_actions.h"
#include "platform/input/input_device_set.h"
#include "platform/input/input_update.h"
#include "platform/settings/settings_store.h"
#include "resources/accelerators.h"
#include "resources/main_menu.h"
#include "resources/menu_commands.h"
#include "resources/program_pictures.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scene_entries.h"

namespace {

// Near clip distance for the fixed projection of SetDeviceStates, whose far plane is
// settings.fogLevel; UpdateCamera replaces that projection each frame.
constexpr float kNearPlane = 1.0f;
// Distance of the placeholder view from the origin, set when a device is attached and overwritten
// by the first UpdateCamera.
constexpr float kStartEyeDistance = 5.0f;
// Where the eye starts, from model 0's core.
const Vector3 kStartEyeOffset(-50.0f, 50.0f, -20.0f);

// Changes the process's current folder; false when it cannot.
bool ChangeFolder(const std::filesystem::path& folder) {
  // The error_code overload reports failure through `error` instead of throwing, so a missing
  // folder only yields false.
  std::error_code error;
  std::filesystem::current_path(folder, error);
  return !error;
}

// Only the bind address is set; every other limit keeps PeerLimits' defaults.
PeerLimits NetworkLimits(const std::string& bindAddress) {
  PeerLimits limits;
  limits.bindAddress = bindAddress;
  return limits;
}

// The executable's folder when a Qt application object exists; otherwise the current folder, which
// the error_code overload returns as an empty path on failure.
std::filesystem::path ProgramFolder() {
  if (QCoreApplication::instance() != nullptr) {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
  }
  std::error_code error;
  return std::filesystem::current_path(error);
}

}  // namespace

// The header declares menuState_ before modelFiles_, so *menuState_ exists when modelFiles_ is
// built from it.
CSimApplication::CSimApplication(FrameworkServices services, std::filesystem::path baseFolder, SimServices sim)
    : CAppFramework(services),
      settingsStore_(sim.settings),
      menuState_(std::make_unique<MenuState>()),
      modelFiles_(GetUi(), *menuState_) {
  sound_ = std::make_unique<Sound>(sim.midi);
  // An input object is owned only when none is passed in; frameInput_ then points at whichever one
  // is used.
  if (sim.input == nullptr) ownInput_ = std::make_unique<AppFrameInput>(*this);
  frameInput_ = sim.input != nullptr ? sim.input : ownInput_.get();
  landRay_ = std::make_unique<WorldLandRay>(g_World);
  // One logAndCourses_ object serves as both the courses and the replay partner unless the
  // services bring their own.
  courses_ = sim.courses != nullptr ? sim.courses : &logAndCourses_;
  replay_ = sim.replay != nullptr ? sim.replay : &logAndCourses_;
  requests_ = sim.menuRequests != nullptr ? sim.menuRequests : &menuRequests_;
  scripts_ = sim.scripts != nullptr ? sim.scripts : &sceneScripts_;
  // Without a passed HUD, the application itself draws the HUD through its private HudDrawing
  // base.
  hud_ = sim.hud != nullptr ? sim.hud : this;
  trace_ = sim.trace;
  // Clears axes and hat a previous application may have published, so scripts see neutral input
  // until the first device read.
  g_Frame.scriptInput = ScriptInput{};
  // Sound is on unless the loaded settings turn it off.
  settings.soundOn = 1;

  windowTitle = "Vantor 1.5.B19f";
  creationWidth = 640;
  creationHeight = 480;
  useDepthBuffer = true;
  // Milliseconds between frames, by integer division: at 60 frames per second this gives 1000 / 60
  // = 16.
  frameInterval = 1000 / g_FramesPerSecond;
  resources = {MainMenu(), MainAccelerators(), OtherAccelerators()};

  // Only the glyph setup happens here; the fonts' device parts come in CreateDeviceObjects and
  // their textures in RestoreFonts.
  smallFont_ = std::make_unique<CTextureFont>("Arial", 9, CTextureFont::kBold);
  largeFont_ = std::make_unique<CTextureFont>("Arial", 16, CTextureFont::kBold);
  CreateMeshHolders(g_ProgramPictures);

  // A base folder lacking Resources is swapped for the current folder, which is not checked again
  // here; missing folders surface later when SetUpScene cannot enter them.
  std::filesystem::path base = baseFolder.empty() ? ProgramFolder() : std::move(baseFolder);
  std::error_code error;
  if (!std::filesystem::is_directory(base / "Resources", error)) {
    base = std::filesystem::current_path(error);
  }
  g_ProgramPaths.exeDir = base;
  g_ProgramPaths.resourcesDir = base / "Resources";
  g_ProgramPaths.dataDir = base / "Data";
  g_ProgramPaths.currentDir = g_ProgramPaths.dataDir;

  // The current values go into settings before loading, so any entry LoadSettings leaves untouched
  // keeps them; the results are then copied back.
  settings.creationWidth = static_cast<std::uint32_t>(creationWidth);
  settings.creationHeight = static_cast<std::uint32_t>(creationHeight);
  settings.frameInterval = frameInterval;
  settings.currentDir = g_ProgramPaths.currentDir.string();
  LoadSettings(settingsStore_, settings);
  creationWidth = static_cast<int>(settings.creationWidth);
  creationHeight = static_cast<int>(settings.creationHeight);
  frameInterval = settings.frameInterval;
  // An empty saved folder keeps Data; a saved folder that cannot be entered also falls back to
  // Data.
  if (!settings.currentDir.empty()) g_ProgramPaths.currentDir = settings.currentDir;
  if (!ChangeFolder(g_ProgramPaths.currentDir)) g_ProgramPaths.currentDir = g_ProgramPaths.dataDir;

  // Network play: the session lives from here to the final clean-up; the dialog is made on the first
  // Network command and served by the frame update's first step.
  if (sim.network == nullptr) {
    // The own network session is built only when the services bring none. It shares the settings,
    // the menu host, the world and the dialog request flag that the frame update serves.
    ownNetwork_ = std::make_unique<AppNetwork>(AppNetworkServices{
        GetClock(), GetUi(), settings, menuHost_, g_World, g_CommandRequests.netDialogRequest, &settingsStore_,
        RunningProgramPath(),
        NetworkLimits(sim.networkBindAddress)});
  }
  network_ = sim.network != nullptr ? sim.network : ownNetwork_.get();
  // Remote players are drawn only from the program's own session; with a passed-in network the
  // drawing gets noRemotePlayers_.
  remotePlayers_ = ownNetwork_ ? static_cast<RemotePlayers*>(ownNetwork_.get()) : &noRemotePlayers_;
}

CSimApplication::~CSimApplication() = default;

// Runs once, after the window exists and before any device object is made. A failure in any folder
// change, model or scenario load, or a model with no chips ends the set-up with kFail.
HResult CSimApplication::SetUpScene() {
  if (MainWindow* window = Window()) {
    window->setWindowIcon(QPixmap::fromImage(ProgramIcon()));
    if (showSplash_ != 0) window->ShowSplash(SplashPicture());
    // Lets Qt paint the splash before the slow loading below begins.
    QCoreApplication::processEvents();
    // Paths arriving on the load channel are queued through modelFiles_ rather than loaded on the
    // spot.
    menuState_->loadChannel =
        std::make_unique<LoadChannel>([this](const std::string& path) { modelFiles_.QueueModelLoad(path); });
    menuState_->loadChannel->Listen({});
    const ShowFlags& flags = settings.showFlags;
    const std::pair<std::uint16_t, bool> marks[] = {
        {kCmdSound, settings.soundOn != 0},        {kCmdShowShadow, flags.showShadowFlag != 0},
        {kCmdShowDust, flags.showDustFlag != 0},   {kCmdDithering, flags.ditherFlag != 0},
        {kCmdShowMeter, flags.showMeter != 0},     {kCmdShowRegulation, flags.showRegulation != 0},
        {kCmdShowVariable, flags.showVariable != 0}, {kCmdShowMessage, flags.showMessage != 0},
        {kCmdShowGhost, settings.showGhost != 0},  {kCmdShowCowl, flags.showCowl != 0},
        {kCmdTextureAlpha, flags.textureAlpha != 0}, {kCmdShowBackFaces, settings.showBackFaces != 0},
        {kCmdLimitFps, frameInterval != 0},
    };
    for (const auto& [command, checked] : marks) window->SetChecked(command, checked);
    CheckViewInMenu(menuHost_, g_Camera.viewMode);  // the view in use is checked from the start
  }
  InitInput();
  // Sound opens only when soundOn is exactly 1, which the constructor set before loading the
  // settings.
  if (settings.soundOn == 1) sound_->Open();
  g_Camera.tint = Tint{};
  // These regulation flags are switched on before UpdateRegulationMenu runs, so the menu shows
  // them checked.
  g_Regulation.gravity = g_Regulation.air = g_Regulation.wheelTorque = g_Regulation.jet = g_Regulation.ccd = 1;
  UpdateRegulationMenu();  // the Regulation items are checked from the start, as the flags are
  g_Wind = Vector3(0.0f, 0.0f, 0.0f);
  InitGameCourses();
  InitRings();

  // Both folders must be enterable. The second change leaves the process in Resources, where the
  // script hosts and loads below start.
  if (!ChangeFolder(g_ProgramPaths.dataDir) || !ChangeFolder(g_ProgramPaths.resourcesDir)) return kFail;
  InstallScriptHosts(scriptServices_);
  const std::filesystem::path model = g_ProgramPaths.resourcesDir / assets::kStartModelFileName;
  ScriptModelLuaHost lua;
  // The Lua host lives only for this load; a result other than kModelOk aborts the set-up.
  if (LoadModelFile(model.string().c_str(), false, lua) != kModelOk) return kFail;
  if (!StartScenarioFile(g_ProgramPaths.resourcesDir / assets::kStartScenarioFileName)) return kFail;
  g_ProgramPaths.modelPath = model.string();
  g_ProgramPaths.modelName = assets::kStartModelFileName;
  g_ProgramPaths.landPath = (g_ProgramPaths.resourcesDir / assets::kLandFileName).string();
  g_ProgramPaths.landName = assets::kLandFileName;
  g_ProgramPaths.scenarioPath = (g_ProgramPaths.resourcesDir / assets::kStartScenarioFileName).string();
  g_ProgramPaths.scenarioName = assets::kStartScenarioFileName;
  menuState_->modelText = ReadModelText(g_ProgramPaths.modelPath);
  // Needs at least one chip, because the camera start below reads chips[0].
  if (g_ModelTables.chipCount <= 0) return kFail;

  ResetVariablesToDefaults(g_ModelTables);
  // Only core chips start a vehicle reset, each facing heading 0.
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    if (g_ModelTables.chips[i] != nullptr && g_ModelTables.chips[i]->type == ChipType::kCore)
      ResetVehicle(g_World, g_ModelTables, i, 0.0f);
  }
  // Breaking is allowed exactly when the unbreakable regulation is 0.
  g_World.breakable = g_Regulation.unbreakable == 0 ? 1 : 0;
  g_ModelTables.breakGraceFrames = kBreakGraceFrames;

  // The eye starts behind and above model 0, looking at its core.
  const Vector3 core = g_ModelTables.chips[0]->position;
  // The camera eye and the script eye share one start: a core at (0, 10, 0) gives an eye at (-50,
  // 60, -20) looking at (0, 10, 0).
  g_Camera.eye.lookAt = g_Camera.scriptEye.lookAt = core;
  g_Camera.eye.eye = g_Camera.scriptEye.eye = core + kStartEyeOffset;
  g_Camera.fieldOfView = kStartFieldOfView;
  g_Camera.viewYaw = 0.0f;
  g_Camera.viewPitch = 0.0f;
  showSplash_ = 0;
  if (MainWindow* window = Window()) window->HideSplash();
  // A fixed seed of 0 and a zero frame counter, set just before OnInit, so the scripts start from
  // the same random state on each run.
  SeedRandom(0);
  g_World.frameCounter = 0;
  // Runs last, after the model, the paths, the camera and the regulation settings are all in
  // place.
  CallSceneEntry("OnInit");  // the scenario's first, then the model's
  return kOk;
}

// Runs for each new device. A failure leaves its reason in lastError_, which main prints.
// Afterwards every core is moved to the origin at the land's standing height, keeping its heading:
// a height of 3 puts it at (0, 3, 0).
HResult CSimApplication::CreateDeviceObjects() {
  RenderDevice& device = *Device();
  // Its result is ignored; the loads below use full paths built from resourcesDir.
  ChangeFolder(g_ProgramPaths.resourcesDir);
  smallFont_->CreateDeviceObjects(device.MaxTextureSize());
  largeFont_->CreateDeviceObjects(device.MaxTextureSize());
  if (!LoadSceneMeshes(g_ProgramPaths.resourcesDir, lastError_)) return kFail;
  if (!LoadLandMesh(g_World, g_ProgramPictures, g_ProgramPaths.resourcesDir / assets::kLandFileName, lastError_))
    return kFail;
  // A new device starts on the program's own land.
  g_ProgramPaths.landPath = (g_ProgramPaths.resourcesDir / assets::kLandFileName).string();
  g_ProgramPaths.landName = assets::kLandFileName;
  ResetVariablesToDefaults(g_ModelTables);
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    Chip* core = g_ModelTables.chips[i];
    if (core == nullptr || core->type != ChipType::kCore) continue;
    const float heading = ModelHeading(*core);
    // The height is the land's at the origin, so the model goes there too.
    core->position = Vector3(0.0f, StandingHeight(g_World, 0.0f, 0.0f), 0.0f);
    ResetVehicle(g_World, g_ModelTables, i, heading);
  }
  return kOk;
}

// Render states, sun light and placeholder transforms: the view looks from (0, 0, -5) at the
// origin until UpdateCamera replaces it.
void CSimApplication::SetDeviceStates(RenderDevice& device) {
  device.SetMaterial(MakeMaterial(1.0f, 0.0f, 0.0f, 1.0f));
  SetSceneStates(device, g_Camera.tint);
  g_Light = SunLight(g_Camera.tint);

  device.SetTransform(TransformKind::World, RenderMatrix{});
  g_Camera.viewMatrix = LookAtLH(Vector3(0.0f, 0.0f, -kStartEyeDistance), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  device.SetTransform(TransformKind::View, ToRenderMatrix(g_Camera.viewMatrix));
  // A zero-height device would divide by zero, so its aspect falls back to 1; 800 × 600 gives
  // 1.333.
  const float aspect = device.Height() > 0 ? static_cast<float>(device.Width()) / static_cast<float>(device.Height()) : 1.0f;
  device.SetTransform(TransformKind::Projection,
                      ToRenderMatrix(PerspectiveFovLH(g_Camera.fieldOfView * kDegreesToRadians, aspect, kNearPlane, settings.fogLevel)));
}

// Releasing first means a repeated restore replaces the textures instead of leaving the old ones
// held. A font whose atlas is not ready keeps an empty TextureId.
void CSimApplication::RestoreFonts(RenderDevice& device) {
  ReleaseFonts(device);
  if (smallFont_->Ready()) smallFontTexture_ = device.CreateTexture(smallFont_->Atlas());
  if (largeFont_->Ready()) largeFontTexture_ = device.CreateTexture(largeFont_->Atlas());
}

// Resetting the ids after release makes a second call release nothing.
void CSimApplication::ReleaseFonts(RenderDevice& device) {
  if (smallFontTexture_) device.ReleaseTexture(smallFontTexture_);
  if (largeFontTexture_) device.ReleaseTexture(largeFontTexture_);
  smallFontTexture_ = TextureId{};
  largeFontTexture_ = TextureId{};
}

// Rebuilds what a device loses on creation or reset. The line buffer is freed before it is made
// again, the meshes and sky are restored, and a HUD texture failure returns kFail with lastError_
// set.
HResult CSimApplication::AttachDeviceObjects() {
  RenderDevice& device = *Device();
  ChangeFolder(g_ProgramPaths.resourcesDir);
  if (g_LineVertexBuffer) device.ReleaseBuffer(g_LineVertexBuffer);
  g_LineVertexBuffer = device.CreateVertexBuffer(VertexFormat::Color, kLineVertexCount);
  SetDeviceStates(device);
  for (auto& mesh : g_Meshes) {
    if (mesh) mesh->Restore(device);
  }
  if (g_SkyMesh) g_SkyMesh->Restore(device);
  RestoreLandDeviceMesh(device);
  if (!LoadHudTextures(device, g_ProgramPaths.resourcesDir, lastError_)) return kFail;
  RestoreFonts(device);
  g_World.frameCounter = 0;
  return kOk;
}

// Each partner pointer was fixed in the constructor: either a passed-in object or the
// application's own.
HResult CSimApplication::UpdateFrame() {
  return RunFrameUpdate({ProgramPlacementRecords(), g_Frame},
                        {GetClock(), *frameInput_, *network_, *sound_, *landRay_, input, *courses_, *requests_,
                         *replay_, *scripts_, trace_});
}

// Replaces any earlier device set; the action map comes from the settings store.
HResult CSimApplication::InitInput() {
  inputDevices_ = std::make_unique<CInputDeviceSet>();
  return inputDevices_->Create(Window(), LoadActionMap(settingsStore_));
}

// The leading :: calls the free function of input_update.h, not this member; the axes are
// published after it.
void CSimApplication::UpdateInput(InputState& state) {
  ::UpdateInput(inputDevices_.get(), state, publishedInput_);
  PublishAxes();
}

// The axes and hat as the scripts read them.
void CSimApplication::PublishAxes() {
  // Copies all kAnalogAxisCount axes, so scripts read this frame's values through g_Frame.
  for (int i = 0; i < kAnalogAxisCount; ++i) g_Frame.scriptInput.analogAxes[i] = publishedInput_.analogAxes[i];
  g_Frame.scriptInput.hatSwitch = publishedInput_.hatSwitch;
}

void CSimApplication::ClearInputState(InputState& state) {
  ::ClearInputState(inputDevices_.get(), state, publishedInput_);
  PublishAxes();
}

void CSimApplication::DeleteInputDevices() { inputDevices_.reset(); }

// Devices are zeroed before the framework pause, so a key held across the pause gives a fresh
// edge. A null device set is skipped.
void CSimApplication::Pause(int pause) {
  if (inputDevices_) inputDevices_->ZeroDeviceStates();
  CAppFramework::Pause(pause);
}

// The chip count is clamped at 0, so a negative count gives an empty span. The fog level is
// clamped before it becomes the far plane.
HResult CSimApplication::UpdateCamera() {
  RenderDevice& device = *Device();
  const float aspect =
      device.Height() > 0 ? static_cast<float>(device.Width()) / static_cast<float>(device.Height()) : 1.0f;
  const std::span<Chip* const> chips(g_ModelTables.chips.data(), static_cast<std::size_t>(std::max(g_ModelTables.chipCount, 0)));
  cameraFrame_ = ::UpdateCamera(g_Camera, chips, aspect, ClampedFogLevel(settings.fogLevel));
  device.SetTransform(TransformKind::Projection, ToRenderMatrix(cameraFrame_.projection));
  device.SetTransform(TransformKind::World, ToRenderMatrix(g_Camera.worldTransform));
  device.SetTransform(TransformKind::View, ToRenderMatrix(g_Camera.viewMatrix));
  // Runs after the transforms are set, because DrawSky uses this frame's view matrix and
  // underwater state.
  UpdateUnderwaterColors();
  return kOk;
}

// The light's diffuse is the tint and its specular 0.7 × tint: a tint (1, 0.5, 0.5) gives specular
// (0.7, 0.35, 0.35). The sky's materials lose their diffuse and take SkyAmbient's colour, keeping
// each alpha.
void CSimApplication::UpdateUnderwaterColors() {
  RenderDevice& device = *Device();
  g_Light.diffuse = {g_Camera.tint.r, g_Camera.tint.g, g_Camera.tint.b, 1.0f};
  g_Light.specular = {0.7f * g_Camera.tint.r, 0.7f * g_Camera.tint.g, 0.7f * g_Camera.tint.b, 1.0f};
  device.SetLight(0, g_Light);
  if (g_SkyMesh) {
    const Tint ambient = SkyAmbient(g_Camera.tint, cameraFrame_.underwater, g_Camera.fogColor);
    for (MeshMaterial& material : g_SkyMesh->file.Materials()) {
      material.diffuse = {0.0f, 0.0f, 0.0f, material.diffuse[3]};
      material.ambient = {ambient.r, ambient.g, ambient.b, material.ambient[3]};
    }
  }
  DrawSky(device, ToRenderMatrix(cameraFrame_.skyView), ToRenderMatrix(g_Camera.viewMatrix), cameraFrame_.underwater);
}

// Without a device there is nothing to release. The meshes are only invalidated, keeping what a
// later AttachDeviceObjects restores.
HResult CSimApplication::DetachDeviceObjects() {
  RenderDevice* device = Device();
  if (device == nullptr) return kOk;
  if (g_LineVertexBuffer) device->ReleaseBuffer(g_LineVertexBuffer);
  g_LineVertexBuffer = BufferId{};
  for (auto& mesh : g_Meshes) {
    if (mesh) mesh->Invalidate(*device);
  }
  if (g_SkyMesh) g_SkyMesh->Invalidate(*device);
  g_LandDeviceMesh.Detach(*device);
  ReleaseHudTextures(*device);
  ReleaseFonts(*device);
  scriptFont_.Release(*device);
  return kOk;
}

// Device-side resources go only when a device exists; the loaded land mesh and the fonts' own
// parts are freed regardless.
HResult CSimApplication::DestroyDeviceObjects() {
  RenderDevice* device = Device();
  if (device != nullptr) {
    if (g_LineVertexBuffer) device->ReleaseBuffer(g_LineVertexBuffer);
    g_LineVertexBuffer = BufferId{};
    for (auto& mesh : g_Meshes) {
      if (mesh) mesh->Destroy(*device);
    }
    if (g_SkyMesh) g_SkyMesh->Destroy(*device);
    g_LandDeviceMesh.Detach(*device);
  }
  if (g_LoadedLand.mesh) g_LoadedLand.mesh->Destroy();
  smallFont_->DestroyDeviceObjects();
  largeFont_->DestroyDeviceObjects();
  return kOk;
}

// The order matters: Pause(1) zeroes the input devices before they are deleted, the network thread
// ends before the world it uses is released, and the settings are written only after the window
// state is read.
HResult CSimApplication::ShutDown() {
  Pause(1);
  // The session ends first (its thread joined), then the dialog goes with the network play's window.
  if (ownNetwork_) ownNetwork_->Shutdown();
  CloseScriptHosts();
  g_World.pools.Empty();
  g_World.Release();
  // A zero count makes any later reader see no chips.
  g_ModelTables.chipCount = 0;
  DeleteMeshHolders();
  g_LoadedLand.mesh.reset();
  DeleteInputDevices();
  // No more model loads from outside, and the menus' dialogs go with the window.
  menuState_->loadChannel.reset();
  menuState_->modelData.Destroy();
  menuState_->setting.Destroy();

  // The window's client size while windowed, the frame limit and the working folder as they are now.
  if (windowClient.width() > 0 && windowClient.height() > 0) {
    settings.creationWidth = static_cast<std::uint32_t>(windowClient.width());
    settings.creationHeight = static_cast<std::uint32_t>(windowClient.height());
  }
  settings.frameInterval = frameInterval;
  settings.currentDir = g_ProgramPaths.currentDir.string();
  SaveSettings(settingsStore_, settings);
  // Returns to the executable's folder before sound closes and the framework finishes.
  ChangeFolder(g_ProgramPaths.exeDir);
  sound_->Close();
  return kOk;
}

void CSimApplication::UpdateRegulationMenu() { ApplyRegulation(menuHost_); }

HResult CSimApplication::PlaceModels(float x, float z, float heading) {
  PlaceProgramModels(x, z, heading);
  return kOk;
}

// Chat send is taken here and reports 0 even without an own network session. Otherwise the menus
// get the event first, and the framework handles only what they leave.
std::intptr_t CSimApplication::HandleMessage(const WindowEvent& event) {
  if (event.message == WindowMessage::Command && event.param == kCmdChatSend) {
    if (ownNetwork_) ownNetwork_->ChatEnter();
    return 0;
  }
  if (const std::optional<std::intptr_t> handled = HandleMenuMessage(menuHost_, modelFiles_, event)) return *handled;
  return CAppFramework::HandleMessage(event);
}
