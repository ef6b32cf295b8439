// CSimApplication's drawing operation: the frame drawing over the application's own state, and the
// parts of it the application implements itself: the camera with the view menu, and the HUD text over
// its fonts.
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "app/draw/frame_drawing.h"
#include "app/frame/chip_actuators.h"
#include "app/frame/frame_state.h"
#include "app/draw/hud_text.h"
#include "app/scene/land_loader.h"
#include "app/shell/sim_application.h"
#include "app/menus/shell_requests.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/compass_target.h"
#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_replay.h"
#include "model/model_variables.h"
#include "model/rings.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

// The view update is the camera update alone.
void CSimApplication::UpdateView() { UpdateCamera(); }

void CSimApplication::ShowScriptViewInMenu() {
  MainWindow* window = Window();
  if (window == nullptr) return;
  // A script-chosen view clears the ten fixed view ticks and ticks the user view instead.
  for (const int command : {kCmdViewA, kCmdViewB, kCmdViewC, kCmdViewD, kCmdViewE, kCmdViewF, kCmdViewG, kCmdViewH,
                            kCmdViewI, kCmdViewJ}) {
    window->SetChecked(command, false);
  }
  window->SetChecked(kCmdUserView, true);
}

void CSimApplication::DrawHud(const HudState& state, HudMemory& memory) {
  // A fresh text adapter over the device, both fonts with their textures and the script font is
  // made for each HUD drawing.
  DeviceHudText text(*Device(), *smallFont_, smallFontTexture_, *largeFont_, largeFontTexture_, scriptFont_);
  RenderHud(text, state, memory);
}

FrameDrawingInputs CSimApplication::DrawingInputs() {
  // Collects the settings and the program's globals into one set of drawing inputs, rebuilding the
  // ring and checkpoint lists in drawState_ on each call.
  FrameDrawingInputs in;
  in.show = settings.showFlags;
  in.fogLevel = settings.fogLevel;
  in.chipOptions.showCowl = settings.showFlags.showCowl != 0;
  in.chipOptions.showGhost = settings.showGhost != 0;
  in.chipOptions.textureAlpha = settings.showFlags.textureAlpha != 0;
  in.chipOptions.showBackFaces = settings.showBackFaces != 0;
  in.chipOptions.showShadow = settings.showFlags.showShadowFlag != 0;
  in.chipOptions.jetRegulation = g_Regulation.jet != 0;
  in.showExternalForce = g_ShellRequests.showExternalForce != 0;

  // The scenario's rings and the checkpoints of the current course.
  drawState_.rings.clear();
  // The lists are cleared and refilled in drawState_, which outlives this call, and the inputs are
  // set from them once both are full.
  for (const Ring& ring : g_Rings) {
    drawState_.rings.push_back({ring.state, ring.radius, Vector3(ring.angles[0], ring.angles[1], ring.angles[2]),
                               Vector3(ring.centre[0], ring.centre[1], ring.centre[2]), ring.colour[0],
                               ring.colour[1], ring.colour[2]});
  }
  drawState_.checkpoints.clear();
  // Course numbers 1 to kMaxCourses select a course; 0 or any other number means none, giving no
  // checkpoints.
  const GameCourse* course =
      g_Course.currentCourse > 0 && g_Course.currentCourse <= kMaxCourses ? &g_Course.gameCourses[g_Course.currentCourse] : nullptr;
  // A negative count gives no checkpoints and a count above kMaxCheckpoints is cut to it.
  const int checkpointCount = course != nullptr ? std::clamp(course->count, 0, kMaxCheckpoints) : 0;
  for (int k = 0; k < checkpointCount; ++k) {
    drawState_.checkpoints.push_back({course->centre[k], course->orientation[k], course->radius[k]});
  }
  in.rings = drawState_.rings;
  in.checkpoints = drawState_.checkpoints;
  in.nextCheckpoint = g_Course.nextCheckpoint;
  in.countdown = g_Course.countdown;

  // Model 0's height and the instruments use chip slot 0, or nothing when the table is empty.
  const Chip* chip0 = g_ModelTables.chipCount > 0 ? g_ModelTables.chips[0] : nullptr;
  HudState& hud = in.hud;
  hud.currentCourse = course != nullptr ? g_Course.currentCourse : 0;
  hud.courseTime = g_Course.courseTime;
  hud.countdown = g_Course.countdown;
  hud.nextCheckpoint = g_Course.nextCheckpoint;
  hud.checkpointCount = checkpointCount;
  // The name buffer need not end in a terminator; strnlen stops at its size.
  if (course != nullptr) hud.courseName = std::string_view(course->name.data(), strnlen(course->name.data(), course->name.size()));
  hud.landSum = static_cast<std::uint32_t>(g_LoadedLand.sum);
  hud.gameFileSum = static_cast<std::uint32_t>(g_Course.gameFileSum);
  hud.replayState = g_Replay.state;
  hud.replayFrame = g_Replay.frame;
  hud.jetTotal = g_Frame.jetTotal;
  hud.viewMode = g_Camera.viewMode;
  hud.regulation = g_Regulation;
  hud.frameTime = g_World.frameTime;
  hud.chip0Height = chip0 != nullptr ? chip0->position.y : 0.0f;
  // The span covers only the first variableCount variables.
  hud.variables = std::span<const ModelVariable>(g_ModelTables.variables.data(), static_cast<std::size_t>(g_ModelTables.variableCount));
  // Any kind other than Lua is shown as the block script.
  hud.modelScriptKind = g_ModelTables.scriptKind == kModelScriptKindLua ? kScriptKindLua : kScriptKindScript;
  hud.modelScriptText = g_ModelTables.scriptText;
  hud.modelErrorCode = g_Script.scriptError.code;
  hud.modelErrorText = g_Script.scriptError.Text();
  hud.modelErrorPosition = g_Script.scriptErrorPos;
  hud.scenarioErrorCode = g_Script.systemError.code;
  hud.scenarioErrorText = g_Script.systemError.Text();
  // Both scripts' text lines, kHudTextLines each, are copied line by line.
  for (int i = 0; i < kHudTextLines; ++i) {
    hud.scenarioLines[i] = g_Script.systemTextLines.Line(i);
    hud.modelLines[i] = g_Script.scriptTextLines.Line(i);
  }

  InstrumentInputs& instruments = in.instruments;
  instruments.regulation = g_Regulation;
  instruments.zoom = g_Camera.zoom;
  instruments.fogColor = {g_Camera.fogColor[0], g_Camera.fogColor[1], g_Camera.fogColor[2]};
  // For example, a frame time of 0.02 over 10 substeps gives 0.002.
  instruments.substepTime = g_World.frameTime / static_cast<float>(g_World.substeps);
  instruments.chip0 = chip0;
  instruments.showAbout = g_Frame.showAbout != 0;
  instruments.courseLoaded = course != nullptr;
  instruments.replayState = g_Replay.state;
  instruments.jetTotal = g_Frame.jetTotal;
  // The compass points at the next checkpoint when its index is within the course, otherwise at
  // the script's target when one is set; else the target keeps its default.
  if (g_Course.nextCheckpoint >= 0 && g_Course.nextCheckpoint < checkpointCount) {
    instruments.target = course->centre[g_Course.nextCheckpoint];
  } else if (g_CompassTarget.y > kNoCompassTarget) {
    instruments.target = g_CompassTarget;
  }
  // The instruments draw with the same chip options as the scene.
  instruments.drawOptions = in.chipOptions;
  return in;
}

HResult CSimApplication::DrawFrame() {
  RenderDevice* device = Device();
  // Without a device nothing is drawn and the frame still reports success.
  if (device == nullptr) return kOk;
  FrameDrawingInputs in = DrawingInputs();
  // F1 leaves its request in the shell's requests; the drawing clears it once "OnMode" ran.
  bool onMode = g_ShellRequests.onModeRequest != 0;
  DrawFrameScene(*device, g_World, drawState_, in,
                 {sceneScripts_, *this, *remotePlayers_, *sound_, *hud_}, onMode, fps);
  // The value the drawing left is written back, so the request stays pending until the drawing
  // clears it.
  g_ShellRequests.onModeRequest = onMode ? 1 : 0;
  // The script font's per-frame work ends after the scene drawing.
  scriptFont_.EndFrame(*device);
  return kOk;
}
