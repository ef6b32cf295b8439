/*
 * Turns window messages into effects on the simulator. HandleMenuMessage is the entry point: it
 * answers size, drop and command messages and returns nullopt for anything it leaves to the
 * framework. A command either selects a camera view, flips a display or regulation flag and
 * updates the item's check mark, or only raises a request flag in InputState or g_CommandRequests.
 * The frame update carries out those requests later, outside the message handler. The setters
 * below change a value and its check mark together, which keeps the menu in step with the
 * settings.
 */
#include "app/menus/menu_commands.h"

#include <array>

#include "app/scene/camera.h"
#include "app/frame/frame_state.h"
#include "app/menus/log_commands.h"
#include "app/menus/menu_host.h"
#include "app/menus/model_files.h"
#include "app/menus/regulation_menu.h"
#include "app/menus/command_requests.h"
#include "app/frame/sound.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/input/input_state.h"
#include "platform/settings/app_settings.h"
#include "platform/ui/ui.h"
#include "resources/menu_commands.h"

// constinit makes this constant-initialised, so it holds its starting values before any dynamic
// static initialiser runs.
constinit CommandRequests g_CommandRequests;

namespace {

// The index into this array is the view number used by SelectView and CheckViewInMenu: kCmdViewA
// is view 0 and kCmdViewJ is view 9.
constexpr std::array<std::uint16_t, 10> kViewCommands = {kCmdViewA, kCmdViewB, kCmdViewC, kCmdViewD, kCmdViewE,
                                                         kCmdViewF, kCmdViewG, kCmdViewH, kCmdViewI, kCmdViewJ};
// Milliseconds per frame at the simulator's frame rate, rounded down by integer division. Limit
// FPS switches FrameInterval between this value and 0 (no limit).
constexpr std::uint32_t kLimitedInterval = 1000 / g_FramesPerSecond;

// Flips a 0/1 flag and sets the item's check from it.
template <class Flag>
void Toggle(MenuHost& app, Flag& flag, std::uint16_t command) {
  // Any nonzero value counts as set, so a flag holding 2 becomes 0.
  flag = flag == 0 ? 1 : 0;
  app.SetMenuChecked(command, flag != 0);
}

void Check(MenuHost& app, std::uint16_t command, bool checked) { app.SetMenuChecked(command, checked); }

void SetFrameInterval(MenuHost& app, std::uint32_t interval) {
  app.FrameInterval() = interval;
  // The physics step stays at 1/g_FramesPerSecond whether or not frames are limited; only the wait
  // between frame starts changes.
  g_World.SetFrameTime(1.0f / static_cast<float>(g_FramesPerSecond));
  Check(app, kCmdLimitFps, interval != 0);
}

void SetSound(MenuHost& app, int on) {
  app.Settings().soundOn = on;
  Check(app, kCmdSound, on != 0);
  if (on != 0) {
    app.GetSound().Open();
  } else {
    app.GetSound().Close();
  }
}

void ResetDisplaySettings(MenuHost& app) {
  // Sound is turned on through SetSound so that the device opens and the item is checked. Sound
  // that is already on is left alone rather than reopened.
  if (app.Settings().soundOn == 0) SetSound(app, 1);
  ShowFlags& flags = app.Settings().showFlags;
  // Only these five show flags and the two below are reset; the meter, regulation, message and
  // variable displays keep their values.
  flags.showShadowFlag = flags.showDustFlag = flags.ditherFlag = flags.showCowl = flags.textureAlpha = 1;
  app.Settings().showGhost = app.Settings().showBackFaces = 0;
  Check(app, kCmdShowShadow, true);
  Check(app, kCmdShowDust, true);
  Check(app, kCmdDithering, true);
  Check(app, kCmdShowCowl, true);
  Check(app, kCmdTextureAlpha, true);
  Check(app, kCmdShowGhost, false);
  Check(app, kCmdShowBackFaces, false);
  SetFrameInterval(app, kLimitedInterval);
}

void SelectView(MenuHost& app, int view) {
  // Choosing the view already selected keeps the mode and steps the camera to the next free model.
  // For example, with view 2 on and target 0, a second View C moves viewTarget to the first free
  // chip after index 0.
  if (g_Camera.viewMode == view) g_Camera.viewTarget = NextViewTarget(g_Camera.viewTarget);
  g_Camera.viewMode = view;
  CheckViewInMenu(app, view);
}

void ToggleRegulation(MenuHost& app, std::uint8_t& flag) {
  // The flag is applied together with all the others: ApplyRegulation resets every regulation
  // check mark and recomputes the world's gravity and breakability.
  flag = flag == 0 ? 1 : 0;
  ApplyRegulation(app);
}

// Returns true when the command is the application's own.
bool RunCommand(MenuHost& app, std::uint16_t command) {
  InputState& input = app.Input();
  ShowFlags& flags = app.Settings().showFlags;
  // View commands are matched by table lookup first, because each maps to an index rather than to
  // a case of its own.
  for (int v = 0; v < static_cast<int>(kViewCommands.size()); ++v) {
    if (command == kViewCommands[v]) {
      SelectView(app, v);
      return true;
    }
  }
  switch (command) {
    // File and dialog commands only raise a flag; the frame update opens the dialog later.
    case kCmdOpenChips: input.requestOpenChips = 1; return true;
    case kCmdOpenLand: input.requestOpenLand = 1; return true;
    case kCmdOpenGame: input.requestOpenGame = 1; return true;
    case kCmdOpenScenario: input.requestOpenScenario = 1; return true;
    case kCmdCloseScenario: input.requestCloseScenario = 1; return true;
    case kCmdReloadChips: input.requestReloadChips = 1; return true;
    case kCmdConfigDisplay: input.requestConfigDisplay = 1; return true;
    case kCmdConfigureInput: input.requestConfigureInput = 1; return true;
    case kCmdShowShadow: Toggle(app, flags.showShadowFlag, command); return true;
    case kCmdShowDust: Toggle(app, flags.showDustFlag, command); return true;
    case kCmdShowCowl: Toggle(app, flags.showCowl, command); return true;
    case kCmdShowGhost: Toggle(app, app.Settings().showGhost, command); return true;
    case kCmdDithering: Toggle(app, flags.ditherFlag, command); return true;
    case kCmdTextureAlpha: Toggle(app, flags.textureAlpha, command); return true;
    case kCmdShowBackFaces: Toggle(app, app.Settings().showBackFaces, command); return true;
    case kCmdShowMeter: Toggle(app, flags.showMeter, command); return true;
    case kCmdShowRegulation: Toggle(app, flags.showRegulation, command); return true;
    case kCmdShowMessage: Toggle(app, flags.showMessage, command); return true;
    case kCmdShowVariable: Toggle(app, flags.showVariable, command); return true;
    case kCmdShowExternalForce: Toggle(app, g_CommandRequests.showExternalForce, command); return true;
    case kCmdAbout: Toggle(app, g_Frame.showAbout, command); return true;
    case kCmdLimitFps:
      SetFrameInterval(app, app.FrameInterval() == kLimitedInterval ? 0 : kLimitedInterval);
      return true;
    case kCmdSound: SetSound(app, app.Settings().soundOn == 0 ? 1 : 0); return true;
    case kCmdResetSetting: ResetDisplaySettings(app); return true;
    // These three flip rather than set, so a second click before the frame update cancels the
    // request.
    case kCmdExtra: g_CommandRequests.settingRequest = g_CommandRequests.settingRequest == 0 ? 1 : 0; return true;
    case kCmdNetwork: g_CommandRequests.netDialogRequest = g_CommandRequests.netDialogRequest == 0 ? 1 : 0; return true;
    case kCmdShowModelData: g_CommandRequests.modelDataRequest = g_CommandRequests.modelDataRequest == 0 ? 1 : 0; return true;
    case kCmdUserView: return true;
    case kCmdGravity: ToggleRegulation(app, g_Regulation.gravity); return true;
    case kCmdAir: ToggleRegulation(app, g_Regulation.air); return true;
    case kCmdWheelTorque: ToggleRegulation(app, g_Regulation.wheelTorque); return true;
    case kCmdJet: ToggleRegulation(app, g_Regulation.jet); return true;
    case kCmdUnbreakable: ToggleRegulation(app, g_Regulation.unbreakable); return true;
    case kCmdCcd: ToggleRegulation(app, g_Regulation.ccd); return true;
    case kCmdScript: ToggleRegulation(app, g_Regulation.script); return true;
    case kCmdRecord: SetLogCommand(1); return true;
    case kCmdStop: SetLogCommand(2); return true;
    case kCmdPlay: SetLogCommand(3); return true;
    case kCmdSaveLog:
      // When TakeRecordedFrames returns false, no save dialog is requested and a warning box is
      // shown instead.
      if (!TakeRecordedFrames()) {
        app.GetUi().ShowMessage("No Log-Data!", "", MessageIcon::Warning);
      } else {
        input.requestSaveLog = 1;
      }
      return true;
    case kCmdLoadLog:
      // Called for its effect only; Load Log is requested whatever it returns.
      TakeRecordedFrames();
      input.requestLoadLog = 1;
      return true;
    case kCmdOnMode: g_CommandRequests.onModeRequest = 1; return true;
    // An unknown command gives false, which HandleMenuMessage turns into nullopt so the framework
    // handles it.
    default: return false;
  }
}

}  // namespace

void CheckViewInMenu(MenuHost& app, int view) {
  // At most one built-in view is checked; a view outside 0 to 9 leaves every view unchecked.
  for (int v = 0; v < static_cast<int>(kViewCommands.size()); ++v) Check(app, kViewCommands[v], v == view);
  Check(app, kCmdUserView, false);
}

int NextViewTarget(int target) {
  // The search runs only after target and does not wrap. It skips empty slots, chips with a parent
  // and broken chips. With 5 chips and target 4 the loop does not run and 0 comes back, so
  // stepping starts again at model 0.
  for (int i = target + 1; i < g_World.chipCount; ++i) {
    const Chip* chip = g_World.chips[i];
    if (chip != nullptr && chip->parent == nullptr && chip->state != ChipState::kBroken) return i;
  }
  return 0;
}

std::optional<std::intptr_t> HandleMenuMessage(MenuHost& app, ModelFiles& models, const WindowEvent& event) {
  switch (event.message) {
    case WindowMessage::Size:
      // The simulator keeps making frames while minimised: its scripts run in the drawing.
      if (event.param == static_cast<std::uint32_t>(SizeKind::Minimized)) return 0;
      // Other size changes are left to the framework.
      return std::nullopt;
    case WindowMessage::DropFiles:
      // The drop is answered with 0 even when no file list came with it.
      if (event.files != nullptr) models.LoadModelFiles(*event.files);
      return 0;
    case WindowMessage::Command:
      // Parameters above 16 bits cannot be menu commands and are passed on without being run.
      if (event.param <= 0xFFFF && RunCommand(app, static_cast<std::uint16_t>(event.param))) return 0;
      return std::nullopt;
    default: return std::nullopt;
  }
}
