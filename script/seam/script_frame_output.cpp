/*
 * Keeps the scripts' budgets in g_Script.frameOutput. The Start functions zero the per-frame or
 * lifetime counters. The Take functions grant one line or file write until their bound.
 * WriteScriptOutput prints only up to the smaller remaining room and counts the rest as dropped.
 */
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view kFrameNote = "\n[script output over 65536 bytes in this frame dropped]\n";
constexpr std::string_view kAllNote = "\n[script output over 16 MiB in all: no more is written]\n";

void Emit(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  g_Script.frameOutput.printedThisFrame += text.size();
  g_Script.frameOutput.printedInAll += text.size();
}

}  // namespace

void StartScriptFrameOutput() {
  g_Script.frameOutput.linesThisFrame = 0;
  g_Script.frameOutput.printedThisFrame = 0;
  g_Script.frameOutput.dropNotedThisFrame = false;
  g_Script.frameOutput.fileWritesThisFrame = 0;
}

void StartScriptPrintAllowance() {
  g_Script.frameOutput.printedInAll = 0;
  g_Script.frameOutput.allSpentNoted = false;
}

bool TakeScriptFileWrite() {
  if (g_Script.frameOutput.fileWritesThisFrame >= kScriptFileWritesPerFrame) return false;
  ++g_Script.frameOutput.fileWritesThisFrame;
  return true;
}

bool TakeScriptLine() {
  if (g_Script.frameOutput.linesThisFrame >= kScriptLinesPerFrame) {
    ++g_Script.frameOutput.linesDropped;
    return false;
  }
  ++g_Script.frameOutput.linesThisFrame;
  return true;
}

void WriteScriptOutput(std::string_view text) {
  ScriptFrameOutput& out = g_Script.frameOutput;
  if (out.allSpentNoted) {
    out.printDropped += text.size();
    return;
  }
  // The notes have room of their own beyond each bound.
  const std::size_t inAllRoom = kScriptPrintBytesInAll - std::min(out.printedInAll, kScriptPrintBytesInAll);
  const std::size_t frameRoom =
      kScriptPrintBytesPerFrame - std::min(out.printedThisFrame, kScriptPrintBytesPerFrame);
  // For example, 70000 bytes in a fresh frame with ample lifetime room gives a frame room of
  // 65536. So 65536 bytes are written, 4464 are dropped, and the frame note follows.
  const std::size_t written = std::min({text.size(), inAllRoom, frameRoom});
  if (written > 0) Emit(text.substr(0, written));
  if (written == text.size()) return;
  out.printDropped += text.size() - written;
  // When the lifetime room is the limit, ties included, the final note is written. Every later
  // call is then dropped whole.
  if (written == inAllRoom) {
    Emit(kAllNote);
    out.allSpentNoted = true;
  } else if (!out.dropNotedThisFrame) {
    Emit(kFrameNote);
    out.dropNotedThisFrame = true;
  }
  std::fflush(stdout);
}
