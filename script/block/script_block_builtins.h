// The SCRIPT block's built-in table: 121 entries in a fixed order, ended by "???". The SCRIPT block's own
// maths built-ins are plain functions of doubles; the twins of the shared built-ins run the shared
// function with the SCRIPT dialect (indices tested before truncation, the live mouse, the model view of
// the keys, its own argument orders and pen); _STICKS reads the application's system ticks.
#pragma once

#include <span>

#include "script/block/script_block_builtin.h"

inline constexpr int kScriptBuiltinCount = 121;

// g_ScriptBuiltins: the 121 entries and the end entry, made on first use.
std::span<const ScriptBuiltin> ScriptBuiltins();
