// The application's side of the two Lua hosts: at start-up the hosts get the script services and the name
// the model's Lua state is made under, and "System.vts" is read and started; the scene
// operations re-create the model's state and call the scripts' entries; the final clean-up closes both.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/draw/frame_drawing_partners.h"
#include "app/frame/frame_partners.h"

class ScriptServices;

// Before the start model is read: the application that the built-ins reach, and the model's chunk name (the
// current model's file name, g_ProgramPaths.modelName). The model reads that make the model's Lua state
// hand the reader a ScriptModelLuaHost (script/lua/lua_model_host.h).
void InstallScriptHosts(ScriptServices& services);

// Reads the scenario file and starts it. False when the file cannot be read (start-up fails then); a
// scenario that does not start is no failure: its error waits on the HUD.
bool StartScenarioFile(const std::filesystem::path& file);


// The pressed Reset action of the frame update: the model's Lua state, when it exists, is made anew from
// the script text; then "OnReset" in the scenario and in the model's script.
void ResetScripts();

// What the frame drawing calls, inside the scene: whether the scenario has a state, one of its entries
// ("OnMode", "OnFrame"), and the model's LUA block for one frame ("OnFrame", falling back to "main"),
// which does nothing unless the model's script is a LUA block with a state.
bool ScenarioRunning();
void CallScenarioEntry(std::string_view entry);
void RunModelLuaFrame();

// The scripts as the frame update (Reset, and the placements of Init and Reset), and the frame drawing
// (the frame's script account, the scenario's entries, the model's script and its text lines) call
// them. A model's SCRIPT block runs on `services`.
class SceneScripts final : public FrameScripts, public DrawingScripts {
 public:
  explicit SceneScripts(ScriptServices& services) : services_(services) {}

  // ResetScripts above.
  void Reset() override;
  // As LuaPlacementScripts (app/scene/scene_placement.h).
  void RestartModelScript() override;
  void CallSceneEntry(const char* entry) override;

  // StartScriptFrameOutput (script/seam/script_frame_output.h).
  void StartFrame() override;
  bool ScenarioLoaded() override;
  void CallScenario(std::string_view entry) override;
  void ClearModelTextLines() override;
  // A LUA block through RunModelLuaFrame, or one run of a non-empty SCRIPT block.
  void RunModelScript() override;

 private:
  ScriptServices& services_;
  LuaPlacementScripts lua_;
};

// Closes the model's and the scenario's states and takes the application and the model name back.
void CloseScriptHosts();
