// The scenario's Lua host: reads a scenario file ("*.vts"), runs it in a Lua state of its own with the
// scenario host's built-ins, and calls its entry functions "OnInit", "OnReset", "OnFrame" and "OnMode".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

struct lua_State;

// Longest scenario text read; a longer file is refused and the previous text stays.
inline constexpr std::size_t kMaxScenarioBytes = 65533;
// Every scenario reports its errors under this chunk name, whatever file it came from.
inline constexpr char kScenarioChunkName[] = "System.vts";

// Reads the file as text (a CR LF line end becomes one line feed). 0 read; 1 the file does not open or
// is longer than kMaxScenarioBytes: the previous text stays, and *why (when given) says what happened.
int LoadSystemScriptFile(const std::filesystem::path& path, std::string* why = nullptr);

// Closes the old state and makes a new one from g_Script.systemScriptText, running its top level. 0 started;
// 1 failed (no state, code -1 and the message in the scenario's error).
int StartScenario();

// Calls one entry: 1 when there is no state, else 0. Every call first empties the scenario's 25 lines;
// "OnInit" also unpauses the world, makes its next step gather its contact candidates anew and unlocks
// every key, whether or not the script defines it.
int CallSystemLua(const char* name);

// Closes the state, if any, and clears g_Script.systemLua.
void CloseSystemLua();
