// Runs a SCRIPT block: once per drawn frame the whole text is executed from its first statement with
// fresh symbols, the model variables among them.
#pragma once

#include <span>
#include <string_view>

#include "script/block/script_block_run.h"

class ScriptServices;

// One run of a script text over the built-in table: loads the symbols, collects the labels and
// executes the statements. PRINT writes into run.lines. Returns the run's error code (0 = none); the
// error's text and position stay in run.error. The run record is large (its symbol table) and is
// meant to be kept and reused.
int RunScriptText(ScriptBlockRun& run, std::string_view text, std::span<const ScriptBuiltin> builtins);

// One run of the model's SCRIPT block (g_ModelTables.scriptText) over g_ScriptBuiltins, as the frame drawing
// makes it: the SCRIPT pen starts at the origin in white, PRINT writes g_Script.scriptTextLines, the shared
// built-ins reach the application, and the run's error (or none) is left in g_Script.scriptError and
// g_Script.scriptErrorPos. Returns the error code, 0 for none.
int RunModelScript(ScriptServices& services);
