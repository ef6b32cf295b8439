// The SCRIPT block's expression parser, evaluating as it reads.
#include "script/block/script_block_expression.h"

#include <array>

#include "script/block/script_block_reader.h"
#include "script/block/script_block_symbols.h"

namespace {
bool IsToken(const ScriptBlockRun& run, char c) { return run.tokenKind == static_cast<unsigned char>(c); }

// Reads the second character of a two-character operator when it follows at once.
bool TakeSecond(ScriptBlockRun& run, char c) {
  if (run.ch != c) return false;
  ScriptNextChar(run);
  return true;
}

// Reads the token after a factor whose value is `value`. A number or a string token sets run.value
// when it is read; the factor keeps its own value all the same (so IF 1 "{" tests 1, not the string).
void NextTokenKeeping(ScriptBlockRun& run, double value) {
  ScriptNextToken(run);
  run.value = value;
}

// Counts one level of factor nesting for as long as it lives.
struct DepthGuard {
  explicit DepthGuard(ScriptBlockRun& r) : run(r) { ++run.depth; }
  ~DepthGuard() { --run.depth; }
  ScriptBlockRun& run;
};
}  // namespace

void ScriptParseExpression(ScriptBlockRun& run) {
  ScriptParseComparison(run);
  while (IsToken(run, '&') || IsToken(run, '|')) {
    const bool both = IsToken(run, '&');
    const double left = run.value;
    ScriptNextToken(run);
    ScriptParseComparison(run);
    const double right = run.value;
    run.value = both ? (left != 0.0 && right != 0.0) : (left != 0.0 || right != 0.0);
  }
}

void ScriptParseComparison(ScriptBlockRun& run) {
  enum class Op { kLess, kLessEqual, kNotEqual, kEqual, kGreater, kGreaterEqual };
  ScriptParseSum(run);
  for (;;) {
    Op op;
    if (IsToken(run, '<')) {
      op = TakeSecond(run, '=') ? Op::kLessEqual : (TakeSecond(run, '>') ? Op::kNotEqual : Op::kLess);
    } else if (IsToken(run, '>')) {
      op = TakeSecond(run, '=') ? Op::kGreaterEqual : Op::kGreater;
    } else if (IsToken(run, '=')) {
      TakeSecond(run, '=');
      op = Op::kEqual;
    } else {
      return;
    }
    const double left = run.value;
    ScriptNextToken(run);
    ScriptParseSum(run);
    const double right = run.value;
    bool result = false;
    switch (op) {
      case Op::kLess: result = left < right; break;
      case Op::kLessEqual: result = left <= right; break;
      case Op::kNotEqual: result = left != right; break;
      case Op::kEqual: result = left == right; break;
      case Op::kGreater: result = left > right; break;
      case Op::kGreaterEqual: result = left >= right; break;
    }
    run.value = result ? 1.0 : 0.0;
  }
}

void ScriptParseSum(ScriptBlockRun& run) {
  ScriptParseTerm(run);
  while (IsToken(run, '+') || IsToken(run, '-')) {
    const bool add = IsToken(run, '+');
    const double left = run.value;
    ScriptNextToken(run);
    ScriptParseTerm(run);
    run.value = add ? left + run.value : left - run.value;
  }
}

void ScriptParseTerm(ScriptBlockRun& run) {
  ScriptParseFactor(run);
  while (IsToken(run, '*') || IsToken(run, '/')) {
    const bool multiply = IsToken(run, '*');
    const double left = run.value;
    ScriptNextToken(run);
    ScriptParseFactor(run);
    if (multiply) {
      run.value = left * run.value;
    } else if (run.value == 0.0) {
      ScriptReportError(run, kScriptDivideByZero);
      run.value = 0.0;
    } else {
      run.value = left / run.value;
    }
  }
}

void ScriptParseFactor(ScriptBlockRun& run) {
  const DepthGuard guard(run);
  if (run.depth > kScriptMaxDepth) {
    ScriptReportError(run, kScriptTooDeep);
    run.value = 0.0;
    return;
  }
  if (run.tokenKind == kScriptTokenIdentifier) {
    const int builtin = ScriptLookUpBuiltin(run, run.tokenText);
    if (builtin >= 0) {
      ScriptCallBuiltin(run, builtin);
      return;
    }
    const int symbol = ScriptFindSymbol(run, run.tokenText, true);
    NextTokenKeeping(run, symbol >= 0 ? run.symbols[static_cast<std::size_t>(symbol)].value : 0.0);
  } else if (run.tokenKind == kScriptTokenNumber) {
    NextTokenKeeping(run, run.value);  // the number's value, read with the token
  } else if (IsToken(run, '(')) {
    ScriptNextToken(run);
    ScriptParseExpression(run);
    if (IsToken(run, ')')) {
      NextTokenKeeping(run, run.value);
    } else {
      ScriptReportError(run, kScriptMissingClose);
    }
  } else if (IsToken(run, '-')) {
    ScriptNextToken(run);
    ScriptParseFactor(run);
    run.value = -run.value;
  } else {
    ScriptReportError(run, kScriptExpressionSyntax);
    run.value = 0.0;
  }
}

void ScriptCallBuiltin(ScriptBlockRun& run, int index) {
  const ScriptBuiltin& builtin = run.builtins[static_cast<std::size_t>(index)];
  ScriptNextToken(run);
  if (!IsToken(run, '(')) {
    // Without parentheses a built-in is not called: one that takes arguments is an error, and one that
    // takes none reads as 0.
    if (builtin.arity > 0) ScriptReportError(run, kScriptMissingOpen);
    run.value = 0.0;
    return;
  }
  ScriptNextToken(run);
  std::array<double, 3> args{};
  int count = 0;
  if (IsToken(run, ')')) {
    count = builtin.arity;  // "()" calls with every argument 0, whatever the arity
  } else {
    for (;;) {
      ScriptParseExpression(run);
      if (run.error.code != kScriptOk) return;
      // Arguments beyond the three slots are evaluated and dropped.
      if (count < static_cast<int>(args.size())) args[static_cast<std::size_t>(count)] = run.value;
      ++count;
      if (IsToken(run, ',')) {
        ScriptNextToken(run);
        continue;
      }
      if (IsToken(run, ')')) break;
      ScriptReportError(run, kScriptMissingClose);
      return;
    }
  }
  if (count < builtin.arity) {
    ScriptReportError(run, kScriptMissingComma);
    return;
  }
  if (!ScriptChargeBuiltin(run, kScriptCallWork)) return;
  NextTokenKeeping(run, ScriptInvokeBuiltin(builtin, run.context, args[0], args[1], args[2]));  // the ")"
}
