// The SCRIPT block's error codes and texts.
#include <algorithm>

#include "script/block/script_block_run.h"

namespace {
// Copies at most capacity - 1 characters and always writes a terminating NUL; "ABCDEF" into
// capacity 4 gives "ABC". The capacity must be at least 1.
void CopyBounded(std::string_view text, char* out, std::size_t capacity) {
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), n, out);
  out[n] = '\0';
}
}  // namespace

// Names longer than the array are cut to fit, leaving room for the NUL.
void ScriptSymbol::SetName(std::string_view text) { CopyBounded(text, name.data(), name.size()); }

// Only the symbols-full text includes the offending token. An unknown code gives an empty string.
std::string ScriptErrorMessage(int code, std::string_view tokenText) {
  switch (code) {
    case kScriptDivideByZero: return "Cant divide by 0";
    case kScriptMissingOpen: return "missing '('";
    case kScriptMissingClose: return "missing ')'";
    case kScriptExpressionSyntax: return "Expression syntax ScriptError";
    case kScriptLabelNotFound: return "Label not found";
    case kScriptSymbolsFull:
      return "Variable or Label memory ScriptError( " + std::string(tokenText) + " ))";
    case kScriptSyntax: return "Syntax ScriptError";
    case kScriptMissingComma: return "Non ','";
    case kScriptStatementLimit: return "Statement limit ScriptError";
    case kScriptTooDeep: return "Expression depth ScriptError";
    case kScriptWorkLimit: return "Work limit ScriptError";
    default: return {};
  }
}

void ScriptReportError(ScriptBlockRun& run, int code) {
  // The first error of a run wins. Later reports are ignored, so the text and position describe
  // the first failure.
  if (run.error.code != kScriptOk) return;
  run.error.code = code;
  const std::string message = ScriptErrorMessage(code, run.tokenText);
  CopyBounded(message, run.error.text.data(), run.error.text.size());
  // The position is where the current token starts, one before the reader's position.
  run.error.pos = run.tokenStart;
}
