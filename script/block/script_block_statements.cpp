// The SCRIPT block's statements, one function per kind.
#include "script/block/script_block_statements.h"

#include <algorithm>
#include <string>

#include "base/float_to_int.h"
#include "script/block/script_block_expression.h"
#include "script/block/script_block_reader.h"
#include "script/block/script_block_symbols.h"

namespace {
bool IsToken(const ScriptBlockRun& run, char c) { return run.tokenKind == static_cast<unsigned char>(c); }
bool IsWord(const ScriptBlockRun& run, std::string_view word) {
  return run.tokenKind == kScriptTokenIdentifier && run.tokenText == word;
}

std::string LabelName(std::string_view name) { return std::string(name) + ':'; }

// print := ("PRINT" | "OUT") expression "," item { "," item }; item := string | expression
void ExecutePrint(ScriptBlockRun& run) {
  ScriptNextToken(run);
  ScriptParseExpression(run);
  const int line = FloatToInt<int>(run.value);
  if (!IsToken(run, ',')) {
    ScriptReportError(run, kScriptMissingComma);
    return;
  }
  std::string text;
  do {
    ScriptNextToken(run);
    if (run.tokenKind == kScriptTokenString) {
      text += run.tokenText;
      ScriptNextToken(run);
    } else {
      ScriptParseExpression(run);
      ScriptChargeWork(run, kScriptCallWork);
      text += FormatScriptNumber(run.value);  // "%.2f" in the "C" locale
    }
    if (text.size() > kScriptLineLength) text.resize(kScriptLineLength);  // a longer line is cut
  } while (IsToken(run, ','));
  if (line < 0 || line >= kScriptLineCount || !run.lines) return;
  run.lines->Clear(line);
  run.lines->Append(line, text);
}

// goto := "GOTO" name
void ExecuteGoto(ScriptBlockRun& run) {
  ScriptNextToken(run);
  if (run.tokenKind != kScriptTokenIdentifier) {
    ScriptReportError(run, kScriptSyntax);
    return;
  }
  const int label = ScriptFindSymbol(run, LabelName(run.tokenText), false);
  if (label < 0) return;
  ScriptSeek(run, FloatToInt<int>(run.symbols[static_cast<std::size_t>(label)].value));
}

// if := "IF" expression "{". Only the token's text is tested, so a string "{" opens the block as well.
// A false condition skips to the first "}" after it, so IF blocks do not nest: the inner block's brace
// ends the skip.
void ExecuteIf(ScriptBlockRun& run) {
  ScriptNextToken(run);
  ScriptParseExpression(run);
  if (run.tokenText != "{") {
    ScriptReportError(run, kScriptSyntax);
    return;
  }
  const bool taken = run.value != 0.0;
  ScriptNextToken(run);
  if (taken) return;
  while (run.tokenKind != kScriptTokenEnd && !IsToken(run, '}')) ScriptNextToken(run);
  if (IsToken(run, '}')) ScriptNextToken(run);
}

// assignment := name "=" expression
void ExecuteAssignment(ScriptBlockRun& run) {
  const int symbol = ScriptFindSymbol(run, run.tokenText, true);
  if (symbol < 0) return;
  ScriptNextToken(run);
  if (!IsToken(run, '=')) {
    ScriptReportError(run, kScriptSyntax);
    return;
  }
  ScriptNextToken(run);
  ScriptParseExpression(run);
  ScriptAssign(run, symbol, run.value);
}

// Runs one statement that starts with an identifier.
void ExecuteWordStatement(ScriptBlockRun& run) {
  if (IsWord(run, "LABEL")) {
    ScriptNextToken(run);  // the name, recorded by the label pass
    ScriptNextToken(run);
  } else if (IsWord(run, "PRINT") || IsWord(run, "OUT")) {
    ExecutePrint(run);
  } else if (IsWord(run, "GOTO")) {
    ExecuteGoto(run);
  } else if (IsWord(run, "IF")) {
    ExecuteIf(run);
  } else if (const int builtin = ScriptLookUpBuiltin(run, run.tokenText); builtin >= 0) {
    ScriptCallBuiltin(run, builtin);
    // The token after a call is taken with it: a call statement is followed by a separator.
    if (run.error.code == kScriptOk) ScriptNextToken(run);
  } else {
    ExecuteAssignment(run);
  }
}
}  // namespace

void ScriptCollectLabels(ScriptBlockRun& run) {
  while (run.tokenKind != kScriptTokenEnd) {
    if (!IsWord(run, "LABEL")) {
      ScriptNextToken(run);
      continue;
    }
    ScriptNextToken(run);
    if (run.tokenKind != kScriptTokenIdentifier) {
      ScriptReportError(run, kScriptSyntax);
      return;
    }
    const int label = ScriptFindSymbol(run, LabelName(run.tokenText), true);
    if (label < 0) return;
    // The current character is the one after the name; it was read from pos - 1.
    run.symbols[static_cast<std::size_t>(label)].value = run.pos - 1;
    ScriptNextToken(run);
  }
}

void ScriptExecuteStatements(ScriptBlockRun& run) {
  while (run.tokenKind != kScriptTokenEnd) {
    if (++run.statements > kScriptStatementBudget) {
      ScriptReportError(run, kScriptStatementLimit);
      return;
    }
    if (IsWord(run, "END")) return;
    if (run.tokenKind == kScriptTokenIdentifier) {
      ExecuteWordStatement(run);
    } else if (IsToken(run, ':') || IsToken(run, '}')) {
      ScriptNextToken(run);
    } else {
      ScriptReportError(run, kScriptSyntax);
    }
    if (run.error.code != kScriptOk) return;
  }
}
