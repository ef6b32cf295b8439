// The SCRIPT block's run: symbols, label pass, statements.
#include "script/block/script_block_interpreter.h"

#include <memory>

#include "model/model_reader.h"
#include "script/builtins/builtin_context.h"
#include "script/builtins/line_pen.h"
#include "script/block/script_block_builtins.h"
#include "script/block/script_block_reader.h"
#include "script/seam/script_error.h"
#include "script/block/script_block_statements.h"
#include "script/block/script_block_symbols.h"
#include "script/seam/script_state.h"

int RunScriptText(ScriptBlockRun& run, std::string_view text, std::span<const ScriptBuiltin> builtins) {
  run.text = text;
  run.builtins = builtins;
  run.error = ScriptBlockError{};
  run.tokenStart = 0;
  run.value = 0.0;
  run.statements = 0;
  run.work = 0;
  run.backstop.Start();
  run.depth = 0;
  ScriptLoadSymbols(run);
  ScriptSeek(run, 0);
  ScriptCollectLabels(run);
  // An error in the label pass still lets the first statement run; the loop then stops on it.
  ScriptSeek(run, 0);
  ScriptExecuteStatements(run);
  return run.error.code;
}

int RunModelScript(ScriptServices& services) {
  // One run record for the program: its symbol table is large and every run starts it afresh anyway.
  static const std::unique_ptr<ScriptBlockRun> run = std::make_unique<ScriptBlockRun>();
  g_Script.scriptPen.Reset();
  const BuiltinContext context{services, g_Script.scriptPen, kScriptBlockDialect, nullptr};
  run->lines = &g_Script.scriptTextLines;
  run->context = &context;
  const int code = RunScriptText(*run, g_ModelTables.scriptText, ScriptBuiltins());
  run->context = nullptr;
  g_Script.scriptError.Set(code, code != kScriptOk ? std::string_view(run->error.text.data()) : std::string_view());
  g_Script.scriptErrorPos = run->error.pos;
  return code;
}
