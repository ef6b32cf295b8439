// The SCRIPT block's symbol table: model variables in the first entries, then the script's own
// variables and labels in the order they appear, 256 in all, made fresh for every run.
#pragma once

#include <string_view>

#include "script/block/script_block_run.h"

// Fills the table for a run: entry i names model variable i (upper-cased) with its value and kind 2;
// every other entry is free.
void ScriptLoadSymbols(ScriptBlockRun& run);

// Index of the symbol of exactly this name. A missing name is placed in the first free entry (value 0,
// kind 0) when create is set, and is error 5 otherwise; with the table full it is error 6. Errors give -1.
int ScriptFindSymbol(ScriptBlockRun& run, std::string_view name, bool create);

// Index of the run's built-in of this name, or -1 (ScriptFindBuiltin), counting the entries looked at
// against the run's work budget.
int ScriptLookUpBuiltin(ScriptBlockRun& run, std::string_view name);

// Stores a value in a symbol. For a model variable the variable takes the value clamped to its range,
// is marked changed, and every variable is pushed into its chip parameters; the symbol keeps the value
// as given.
void ScriptAssign(ScriptBlockRun& run, int symbol, double value);
