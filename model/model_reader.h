// The model file reader: VAL (or VAR), KEY and BODY blocks, then an optional SCRIPT or LUA block. It
// fills the variable and key tables, builds the chip tree in the world with its bindings, and keeps the
// script text for the script engines.
//
// Every build first runs the check over the same text: the check meets every error that the build
// could meet (the counts of variables, key entries and chips, missing joints, the script's length), so
// a file with an error leaves the model that was loaded before exactly as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/model_error.h"
#include "model/model_lua_host.h"
#include "model/model_tables.h"
#include "model/model_tokenizer.h"

// Longest script text a model may carry.
inline constexpr std::size_t kMaxModelScriptLength = 65535;
// Largest model file read; a larger one is refused like a file that does not open.
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{4} << 20;

// Reads the model file at path: the check alone, or the check and then the build. Returns a ModelError.
// A build closes the model's Lua state through `lua` first, and makes it anew from a LUA block; the
// forms without a host keep a LUA block as text.
int LoadModelFile(const char* path, bool checkOnly, ModelLuaHost& lua);
int LoadModelFile(const char* path, bool checkOnly);

// The same for a model text in memory.
int LoadModelText(std::string_view text, bool checkOnly, ModelLuaHost& lua);
int LoadModelText(std::string_view text, bool checkOnly);

// Reads one model from the stream's position (a log file holds one before its own data). The stream is
// left where the model text ended.
int ParseModel(ModelTextStream& stream, bool checkOnly, ModelLuaHost& lua);
int ParseModel(ModelTextStream& stream, bool checkOnly);
