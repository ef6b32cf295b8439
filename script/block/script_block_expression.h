// The SCRIPT block's expressions and built-in calls. Each level leaves its result in run.value and
// the token after it current. Lowest precedence first; every level is left-associative and always
// evaluates both operands.
#pragma once

#include "script/block/script_block_run.h"

// expression := comparison { ("&" | "|") comparison }
void ScriptParseExpression(ScriptBlockRun& run);
// comparison := sum { ("<" | "<=" | "<>" | "=" | "==" | ">" | ">=") sum }
void ScriptParseComparison(ScriptBlockRun& run);
// sum := term { ("+" | "-") term }
void ScriptParseSum(ScriptBlockRun& run);
// term := factor { ("*" | "/") factor }
void ScriptParseTerm(ScriptBlockRun& run);
// factor := builtin-call | name | number | "(" expression ")" | "-" factor
void ScriptParseFactor(ScriptBlockRun& run);

// call := builtin [ "(" [ expression { "," expression } ] ")" ], the built-in's name being the current
// token. Its result is left in run.value and the token after ")" is current.
void ScriptCallBuiltin(ScriptBlockRun& run, int index);
