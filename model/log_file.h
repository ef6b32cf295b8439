// Log files (".vtl"): the whole model text, "MODELEND", then a "Log 1.3" block with the recording's
// start (regulation, model and land names, every chip's state, ticks, variables, course progress, view
// target) and the recorded key frames. A log loads into the same start in a later run of the program
// and replays bit for bit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/model_lua_host.h"

// The copy of a loaded log's model part, in the Data folder; it becomes the current model file.
inline constexpr const char* kLogModelFileName = "temp.txt";
// Largest log file read: a model file at its bound plus the chip states and a full recording.
inline constexpr std::size_t kMaxLogFileBytes = std::size_t{16} << 20;

// The log text of the current recording: the model text given, then the log block. Empty when the
// saved tables hold no recording start for the current chips.
std::string WriteLogText(std::string_view modelText, std::string_view modelName, std::string_view landName);

// Writes the log of the current recording to logPath, copying the current model file at modelPath.
// False, with nothing written, when the model file cannot be read, nothing was recorded for the current
// chips, or the log cannot be created or written.
// `error` says why, as a clause ("nothing was recorded for this model").
bool SaveLog(const std::filesystem::path& logPath, const std::filesystem::path& modelPath,
             std::string_view modelName, std::string_view landName, std::string& error);
bool SaveLog(const std::filesystem::path& logPath, const std::filesystem::path& modelPath,
             std::string_view modelName, std::string_view landName);

// Loads the log at logPath: its model part is copied to "temp.txt" in dataDir and built, the saved
// tables, variables, course progress and key frames take the log's values and the world returns to the
// recorded start, with the replay idle (the caller asks for Play). False, with the loaded model and
// scene as they were, when the log cannot be read, holds no model part, its model does not build or
// the copy cannot be written. g_Replay.logLandName is the log's land when it names a plain file name.
// The model is built with `lua` (model_reader.h); the forms without it keep a LUA block as text.
bool LoadLog(const std::filesystem::path& logPath, const std::filesystem::path& dataDir, ModelLuaHost& lua);
bool LoadLog(const std::filesystem::path& logPath, const std::filesystem::path& dataDir);

// The same for the bytes of a log in memory.
bool LoadLogText(std::string_view bytes, const std::filesystem::path& dataDir, ModelLuaHost& lua);
bool LoadLogText(std::string_view bytes, const std::filesystem::path& dataDir);

// Where a land named by a log lies: the Resources folder for "Land.x", else the Data folder.
std::filesystem::path LogLandPath(std::string_view landName, const std::filesystem::path& resourcesDir,
                                  const std::filesystem::path& dataDir);
