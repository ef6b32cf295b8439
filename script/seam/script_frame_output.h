// What the scripts may make the program draw and write: lines drawn and files written in one frame, and
// the text `print` writes to the standard output in one frame and in all since the model or the scenario
// was opened. Past a bound the excess is dropped (and counted), so that a script in a loop can neither
// hold a frame with millions of lines nor flood the output; an honest script stays far below every bound.
// The frame drawing starts each frame's account.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Lines the scripts may draw in one frame, together; each is a draw call of its own.
inline constexpr int kScriptLinesPerFrame = 10'000;
// Files the scripts may write in one frame, together; past it a save writes nothing.
inline constexpr int kScriptFileWritesPerFrame = 4;
// Bytes print may write in one frame, and in all since the model or the scenario was opened.
inline constexpr std::size_t kScriptPrintBytesPerFrame = std::size_t{64} << 10;
inline constexpr std::size_t kScriptPrintBytesInAll = std::size_t{16} << 20;

struct ScriptFrameOutput {
  int linesThisFrame = 0;           // drawn
  std::int64_t linesDropped = 0;    // in all
  std::size_t printedThisFrame = 0;  // bytes written, notes included
  std::size_t printedInAll = 0;
  std::size_t printDropped = 0;     // bytes dropped, in all
  int fileWritesThisFrame = 0;
  bool dropNotedThisFrame = false;
  bool allSpentNoted = false;
};

// A new frame: its lines and its output start from nothing.
void StartScriptFrameOutput();

// A new model or scenario: print's bound in all starts from nothing, and a script that reached it
// before no longer silences the new one.
void StartScriptPrintAllowance();

// Whether one more line may be drawn in this frame; false counts it dropped.
bool TakeScriptLine();

// Whether a script may write one more file in this frame.
bool TakeScriptFileWrite();

// Writes text of print to the standard output within the bounds. The first time a frame drops text, a
// note says so; once the bound in all is spent, a last note says that nothing more is written.
void WriteScriptOutput(std::string_view text);
