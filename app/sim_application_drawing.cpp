// CSimApplication's drawing operation: the frame drawing over the application's own state, and the
// hooks through which the frame reaches the window, the camera and the HUD fonts.
#include <span>

#include "app/frame_drawing.h"
#include "app/hud_text.h"
#include "app/sim_application.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_variables.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "script/script_error.h"
#include "script/script_text_lines.h"

// Wires the frame drawing's callbacks to this application: the camera update, clearing the script
// text, the menu's view checks and the HUD.
void CSimApplication::SetUpDrawHooks() {
  drawHooks.updateCamera = [this] { UpdateCamera(); };
  drawHooks.clearModelTextLines = [] { g_ScriptTextLines.ClearAll(); };
  drawHooks.showScriptViewInMenu = [this] {
    if (Window() == nullptr) return;
    // Every fixed view command is unchecked so that only User View shows as checked.
    for (const int command : {kCmdViewA, kCmdViewB, kCmdViewC, kCmdViewD, kCmdViewE, kCmdViewF, kCmdViewG,
                              kCmdViewH, kCmdViewI, kCmdViewJ}) {
      Window()->SetChecked(command, false);
    }
    Window()->SetChecked(kCmdUserView, true);
  };
  drawHooks.renderHud = [this](const HudState& state) {
    // A HUD text writer is built for each call over both fonts, their textures and the script
    // font.
    DeviceHudText text(*Device(), *smallFont, smallFontTexture_, *largeFont, largeFontTexture_, scriptFont_);
    RenderHud(text, state, drawState.hud);
  };
}

// Gathers one frame's drawing inputs from the settings and the global simulation state, without
// changing either.
FrameDrawingInputs CSimApplication::DrawingInputs() const {
  FrameDrawingInputs in;
  in.show = settings.showFlags;
  in.fogLevel = settings.fogLevel;
  in.chipOptions.showCowl = settings.showFlags.showCowl != 0;
  in.chipOptions.showGhost = settings.showGhost != 0;
  in.chipOptions.textureAlpha = settings.showFlags.textureAlpha != 0;
  in.chipOptions.showBackFaces = settings.showBackFaces != 0;
  in.chipOptions.showShadow = settings.showFlags.showShadowFlag != 0;
  in.chipOptions.jetRegulation = g_Regulation.jet != 0;

  // With no chips, chip0 is null and the HUD height reads 0.
  const Chip* chip0 = g_ChipCount > 0 ? g_Chips[0] : nullptr;
  HudState& hud = in.hud;
  hud.viewMode = g_ViewMode;
  hud.regulation = g_Regulation;
  hud.frameTime = g_World.frameTime;
  hud.chip0Height = chip0 != nullptr ? chip0->position.y : 0.0f;
  // The span covers only the first g_VariableCount entries, viewing them in place.
  hud.variables = std::span<const ModelVariable>(g_Variables.data(), static_cast<std::size_t>(g_VariableCount));
  // Any script kind other than Lua is shown as the plain script kind.
  hud.modelScriptKind = g_ModelScriptKind == kModelScriptKindLua ? kScriptKindLua : kScriptKindScript;
  hud.modelScriptText = g_ModelScriptText;
  hud.modelErrorCode = g_ScriptError.code;
  hud.modelErrorText = g_ScriptError.Text();
  hud.scenarioErrorCode = g_SystemError.code;
  hud.scenarioErrorText = g_SystemError.Text();
  // kHudTextLines lines are taken from both the scenario store and the model store.
  for (int i = 0; i < kHudTextLines; ++i) {
    hud.scenarioLines[i] = g_SystemTextLines.Line(i);
    hud.modelLines[i] = g_ScriptTextLines.Line(i);
  }

  InstrumentInputs& instruments = in.instruments;
  instruments.regulation = g_Regulation;
  instruments.zoom = g_Zoom;
  instruments.fogColor = {g_FogColor[0], g_FogColor[1], g_FogColor[2]};
  // Worked case: a frameTime of 0.03 with 10 substeps gives 0.003.
  instruments.substepTime = g_World.frameTime / static_cast<float>(g_World.substeps);
  instruments.chip0 = chip0;
  instruments.drawOptions = in.chipOptions;
  instruments.drawRemoteVehicles = drawHooks.drawRemoteVehicles;
  return in;
}

HResult CSimApplication::DrawFrame() {
  RenderDevice* device = Device();
  // With no device, the frame is skipped and still reports success.
  if (device == nullptr) return kOk;
  FrameDrawingInputs in = DrawingInputs();
  DrawFrameScene(*device, g_World, drawState, in, drawHooks, onModeRequest, fps);
  // The script font's frame ends only after the whole scene has been drawn.
  scriptFont_.EndFrame(*device);
  return kOk;
}
