// The SCRIPT block's run: symbols, label pass, statements.
#include "script/script_block_interpreter.h"

#include "script/script_block_reader.h"
#include "script/script_block_statements.h"
#include "script/script_block_symbols.h"

int RunScriptText(ScriptBlockRun& run, std::string_view text, std::span<const ScriptBuiltin> builtins) {
  run.text = text;
  run.builtins = builtins;
  run.error = ScriptBlockError{};
  run.tokenStart = 0;
  run.value = 0.0;
  run.statements = 0;
  run.depth = 0;
  ScriptLoadSymbols(run);
  ScriptSeek(run, 0);
  ScriptCollectLabels(run);
  // An error in the label pass still lets the first statement run; the loop then stops on it.
  ScriptSeek(run, 0);
  ScriptExecuteStatements(run);
  return run.error.code;
}
