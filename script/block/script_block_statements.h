// The SCRIPT block's label pass and statement loop.
#pragma once

#include "script/block/script_block_run.h"

// The label pass: reads the whole text and records every "LABEL name" as the symbol "name:" whose
// value is the position after the name. A later label of the same name wins.
void ScriptCollectLabels(ScriptBlockRun& run);

// Executes statements from the current token until the end of the text, END, an error or the
// statement budget:
//   statement := "LABEL" name | ("PRINT" | "OUT") expression "," item { "," item }
//              | "GOTO" name | "IF" expression "{" | "END" | call any-token
//              | name "=" expression | ":" | "}"
void ScriptExecuteStatements(ScriptBlockRun& run);
