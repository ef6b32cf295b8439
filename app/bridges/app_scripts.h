// The application's side of the two Lua hosts: at start-up the model reader gets the hooks that make the
// model's Lua state, the hosts get the script shell, and "System.vts" is read and started; the scene
// operations re-create the model's state and call the scripts' entries; the final clean-up closes both.
#pragma once

#include <filesystem>
#include <string_view>

class ScriptShell;
struct FrameDrawingHooks;

// Before the start model is read: the reader's Lua hooks (chunk name: the current model's file name)
// and the shell that the built-ins reach.
void InstallScriptHosts(ScriptShell& shell);

// Reads the scenario file and starts it. False when the file cannot be read (start-up fails then); a
// scenario that does not start is no failure: its error waits on the HUD.
bool StartScenarioFile(const std::filesystem::path& file);


// The Reset action of the frame update (pressed, not held: holding it resets through ResetModels, which
// calls the scripts itself): the model's Lua state, when it exists, is made anew from the script text;
// then "OnReset" in the scenario and in the model's script.
void ResetScripts();

// What the frame drawing calls, inside the scene: whether the scenario has a state, one of its entries
// ("OnMode", "OnFrame"), and the model's LUA block for one frame ("OnFrame", falling back to "main"),
// which does nothing unless the model's script is a LUA block with a state.
bool ScenarioRunning();
void CallScenarioEntry(std::string_view entry);
void RunModelLuaFrame();

// Points the frame drawing's script hooks at the functions above.
void SetUpScriptDrawHooks(FrameDrawingHooks& hooks);

// Closes the model's and the scenario's states and takes the hooks and the shell back.
void CloseScriptHosts();
