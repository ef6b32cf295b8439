// CSimApplication's drawing operation: the frame drawing over the application's own state, and the
// parts of it the application implements itself: the camera with the view menu, and the HUD text over
// its fonts.
#include "app/draw/frame_drawing.h"
#include "app/frame/chip_actuators.h"
#include "app/frame/frame_state.h"
#include "app/draw/hud_text.h"
#include "app/scene/land_loader.h"
#include "app/program/sim_application.h"
#include "app/menus/command_requests.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/compass_target.h"
#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_replay.h"
#include "model/model_variables.h"
#include "model/rings.h"
#include "physics/world.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

// The HResult of UpdateCamera is dropped; as written it always returns kOk.
void CSimApplication::UpdateView() { UpdateCamera(); }

// Shows that a script chose the view: view items A to J are unchecked and the user view is
// checked. Without a window nothing changes.
void CSimApplication::ShowScriptViewInMenu() {
  MainWindow* window = Window();
  if (window == nullptr) return;
  for (const int command : {kCmdViewA, kCmdViewB, kCmdViewC, kCmdViewD, kCmdViewE, kCmdViewF, kCmdViewG, kCmdViewH,
                            kCmdViewI, kCmdViewJ}) {
    window->SetChecked(command, false);
  }
  window->SetChecked(kCmdUserView, true);
}

// Built on each call, so it draws with the font textures and script font of the current device.
void CSimApplication::DrawHud(const HudState& state, HudMemory& memory) {
  DeviceHudText text(*Device(), *smallFont_, smallFontTexture_, *largeFont_, largeFontTexture_, scriptFont_);
  RenderHud(text, state, memory);
}

// Collects a frame's drawing inputs from the settings and the globals: display flags, chip
// options, rings, script error and text lines, and the compass target.
FrameDrawingInputs CSimApplication::DrawingInputs() {
  FrameDrawingInputs in;
  in.show = settings.showFlags;
  in.fogLevel = settings.fogLevel;
  in.chipOptions.showCowl = settings.showFlags.showCowl != 0;
  in.chipOptions.showGhost = settings.showGhost != 0;
  in.chipOptions.textureAlpha = settings.showFlags.textureAlpha != 0;
  in.chipOptions.showBackFaces = settings.showBackFaces != 0;
  in.chipOptions.showShadow = settings.showFlags.showShadowFlag != 0;
  in.showExternalForce = g_CommandRequests.showExternalForce != 0;

  // The scenario's rings.
  drawState_.rings.clear();
  // Rebuilt from g_Rings on every call, so a ring's state, size or colour change shows on the next
  // frame.
  for (const Ring& ring : g_Rings) {
    drawState_.rings.push_back({ring.state, ring.radius, Vector3(ring.angles[0], ring.angles[1], ring.angles[2]),
                               Vector3(ring.centre[0], ring.centre[1], ring.centre[2]), ring.colour[0],
                               ring.colour[1], ring.colour[2]});
  }
  in.rings = drawState_.rings;

  HudState& hud = in.hud;
  hud.modelErrorCode = g_Script.scriptError.code;
  hud.modelErrorText = g_Script.scriptError.Text();
  hud.modelErrorPosition = g_Script.scriptErrorPos;
  hud.scenarioErrorCode = g_Script.systemError.code;
  hud.scenarioErrorText = g_Script.systemError.Text();
  // Both scripts give exactly kHudTextLines lines each, empty ones included.
  for (int i = 0; i < kHudTextLines; ++i) {
    hud.scenarioLines[i] = g_Script.systemTextLines.Line(i);
    hud.modelLines[i] = g_Script.scriptTextLines.Line(i);
  }

  InstrumentInputs& instruments = in.instruments;
  // The drawing puts the next checkpoint of a course in its place.
  if (g_CompassTarget.y > kNoCompassTarget) instruments.target = g_CompassTarget;
  return in;
}

// Draws nothing without a device. onMode goes in by reference: the drawing clears it after running
// "OnMode", and the result is written back so the request is served once.
HResult CSimApplication::DrawFrame() {
  RenderDevice* device = Device();
  if (device == nullptr) return kOk;
  FrameDrawingInputs in = DrawingInputs();
  // F1 leaves its request in the application's requests; the drawing clears it once "OnMode" ran.
  bool onMode = g_CommandRequests.onModeRequest != 0;
  DrawFrameScene(*device, g_World, {g_Frame, g_Camera, g_ModelTables, g_Course, g_Replay, g_LoadedLand}, drawState_,
                 in, {sceneScripts_, *this, *remotePlayers_, *sound_, *hud_}, onMode, fps);
  g_CommandRequests.onModeRequest = onMode ? 1 : 0;
  // The script font closes its frame only after the whole scene, HUD included, has been drawn.
  scriptFont_.EndFrame(*device);
  return kOk;
}
