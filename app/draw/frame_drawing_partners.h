// The other subsystems' parts of a drawn frame, one small interface per owner: the scripts, the
// viewer (camera and view menu), the HUD text, and, from their own headers, the remote players and
// the dust sound. The frame drawing takes a reference to each, so it cannot run without them.
#pragma once

#include <string_view>

#include "app/draw/hud.h"
#include "app/draw/remote_players.h"
#include "app/frame/sound.h"

// The scenario script and the model's script.
class DrawingScripts {
 public:
  virtual ~DrawingScripts() = default;
  // A new drawn frame: the scripts' account of lines, file writes and output of one frame starts from
  // nothing.
  virtual void StartFrame() = 0;
  // Whether the scenario script has a state, and one of its entries ("OnMode", "OnFrame").
  virtual bool ScenarioLoaded() = 0;
  virtual void CallScenario(std::string_view entry) = 0;
  // Empties the model script's 25 text lines.
  virtual void ClearModelTextLines() = 0;
  // One run of the model's script: OnFrame of its LUA block or one pass of its SCRIPT block.
  virtual void RunModelScript() = 0;
};

// The viewer.
class SceneView {
 public:
  virtual ~SceneView() = default;
  // The camera's step with the device's transforms and the sky drawn around the eye.
  virtual void UpdateView() = 0;
  // The view menu shows the script view: "User's View" checked, View A to J unchecked.
  virtual void ShowScriptViewInMenu() = 0;
};

// The HUD text over the program's fonts (RenderHud with what it keeps between frames).
class HudDrawing {
 public:
  virtual ~HudDrawing() = default;
  virtual void DrawHud(const HudState& state, HudMemory& memory) = 0;
};

struct FrameDrawingPartners {
  DrawingScripts& scripts;
  SceneView& view;
  RemotePlayers& remote;
  DustSound& dust;  // the dust's loudness, once per frame while dust is drawn
  HudDrawing& hud;
};
