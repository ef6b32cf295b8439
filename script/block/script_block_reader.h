// Characters and tokens of a SCRIPT block. The text is read in place, token by token, every run.
#pragma once

#include "script/block/script_block_run.h"

// Takes the character at run.pos into run.ch and advances: upper-cased, and the control codes 1 to 19
// other than the line feed read as a blank. At the end of the text the character is NUL and the
// position stops moving.
void ScriptNextChar(ScriptBlockRun& run);

// Reads the next token from run.ch on into tokenKind, tokenText and, for numbers, value:
//   identifier := (letter | "_") { letter | digit | "_" }
//   number     := digit { digit | "." }  |  "#" { hex-digit }
//   string     := '"' { any but '"' and line feed } ['"' | line feed]
// NUL gives the end token; any other character is a token of its own.
void ScriptNextToken(ScriptBlockRun& run);

// Starts reading at a text position (0 for the start, or a label's position).
void ScriptSeek(ScriptBlockRun& run, int pos);
