// The state of one run of a SCRIPT block: the text and the reading position, the current token, the
// symbol table, the error of the run and the budget that bounds it. The interpreter's reader,
// expression parser and statement loop all work on this one record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/block/script_block_builtin.h"
#include "script/seam/script_text_lines.h"
#include "script/seam/script_time_limits.h"

inline constexpr int kScriptSymbolCount = 256;
inline constexpr int kScriptSymbolNameLength = 255;  // characters before the NUL
inline constexpr int kScriptTokenLength = 254;       // characters of a token that are kept
inline constexpr int kScriptLineCount = 25;          // PRINT lines 0 to 24
inline constexpr int kScriptLineLength = 255;        // a longer PRINT text is cut here
inline constexpr int kScriptErrorTextLength = 255;

// Statements one run may execute. A script whose jumps never reach its end stops here with an error
// instead of holding the frame; an ordinary script runs a few hundred statements a frame.
inline constexpr int kScriptStatementBudget = 40000;
// Work one run may do, in steps of about a nanosecond: a character read, a symbol or built-in table
// entry looked at, a few bytes of a name compared, a built-in called. A statement can hold thousands of
// terms, so the statement budget alone does not bound a run's time; this does, at a few hundredths of a
// second of the worst work. An ordinary script uses a few thousand steps a frame.
inline constexpr std::int64_t kScriptWorkBudget = 40'000'000;
// Steps of reading one token beside its characters (and of converting a number).
inline constexpr std::int64_t kScriptTokenWork = 8;
// Steps of one built-in call and of one PRINT item (the call's own work and the number's formatting).
inline constexpr std::int64_t kScriptCallWork = 64;
// Steps of pushing a variable's value into one bound parameter: an assignment to a model variable
// pushes every variable into all its parameters.
inline constexpr std::int64_t kScriptBindingWork = 4;
// Nesting of factors (parentheses, negations, calls inside arguments). The parser recurses once per
// level, so this bounds its stack.
inline constexpr int kScriptMaxDepth = 100;

// Error codes of a run; 1 to 8 are the language's own, 9 to 11 the bounds above.
enum ScriptErrorCode : int {
  kScriptOk = 0,
  kScriptDivideByZero = 1,
  kScriptMissingOpen = 2,
  kScriptMissingClose = 3,
  kScriptExpressionSyntax = 4,
  kScriptLabelNotFound = 5,
  kScriptSymbolsFull = 6,
  kScriptSyntax = 7,
  kScriptMissingComma = 8,
  kScriptStatementLimit = 9,
  kScriptTooDeep = 10,
  kScriptWorkLimit = 11,
};

// Token kinds; any other kind is the code of a one-character token.
inline constexpr int kScriptTokenEnd = 0;
inline constexpr int kScriptTokenIdentifier = 1;
inline constexpr int kScriptTokenNumber = 2;
inline constexpr int kScriptTokenString = 3;

inline constexpr std::int32_t kScriptSymbolPlain = 0;          // a script variable or a label
inline constexpr std::int32_t kScriptSymbolModelVariable = 2;  // symbol i is model variable i

struct ScriptSymbol {
  std::array<char, kScriptSymbolNameLength + 1> name;  // empty: the entry is free; labels end in ':'
  double value;  // a label's value is the text position after its name
  std::int32_t kind;

  std::string_view Name() const { return name.data(); }
  void SetName(std::string_view text);
};

struct ScriptBlockError {
  int code = kScriptOk;
  std::array<char, kScriptErrorTextLength + 1> text{};
  int pos = 0;  // text position at which the failing token or factor began
};

struct ScriptBlockRun {
  std::string_view text;                   // the script; reading past its end gives NUL
  std::span<const ScriptBuiltin> builtins;  // searched by name up to the "???" entry
  ScriptTextLines* lines = nullptr;         // where PRINT writes; null drops the lines
  const BuiltinContext* context = nullptr;  // what shared built-ins run with; null makes them read 0

  int pos = 0;       // index of the next character to read
  int ch = ' ';      // the current character, upper-cased
  int tokenKind = kScriptTokenEnd;
  std::string tokenText;  // at most kScriptTokenLength characters
  double value = 0.0;     // the last number, expression or built-in result
  int tokenStart = 0;     // position of the current token, for error positions

  std::array<ScriptSymbol, kScriptSymbolCount> symbols;
  ScriptBlockError error;
  int statements = 0;  // executed in this run, against kScriptStatementBudget
  std::int64_t work = 0;  // steps of work done in this run, against kScriptWorkBudget
  ScriptTimeBackstop backstop;  // the processor time of this run
  int depth = 0;       // current factor nesting
};

// Records an error when the run has none yet: the first error of a run wins.
void ScriptReportError(ScriptBlockRun& run, int code);

// Counts steps of work against the run's budget; past it, or past the run's processor time, records
// the work-limit error.
inline void ScriptChargeWork(ScriptBlockRun& run, std::int64_t steps) {
  run.work += steps;
  const int weight = steps < kScriptTimeLookInterval ? static_cast<int>(steps) : kScriptTimeLookInterval;
  if (run.work > kScriptWorkBudget || run.backstop.Passed(weight)) ScriptReportError(run, kScriptWorkLimit);
}

// ScriptChargeWork for a built-in about to be called, looking at the processor time at once; false when
// the run is to stop and the built-in is not to be called.
inline bool ScriptChargeBuiltin(ScriptBlockRun& run, std::int64_t steps) {
  run.work += steps;
  if (run.work > kScriptWorkBudget || run.backstop.Passed(kScriptTimeLookInterval))
    ScriptReportError(run, kScriptWorkLimit);
  return run.error.code == kScriptOk;
}

// The language's message for an error code (the memory error's text names the current token).
std::string ScriptErrorMessage(int code, std::string_view tokenText);
