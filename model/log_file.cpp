// The log file writer and reader.
#include "model/log_file.h"

#include "base/bounded_file.h"
#include "base/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "model/course_progress.h"
#include "model/log_body_state.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "model/plain_file_name.h"
#include "model/text_scanner.h"
#include "physics/world.h"

namespace {

// Logs newer than this carry the view-target line and the three zero lines.
constexpr double kVersionWithViewTarget = 1.2;

// Any result other than kOk gives nothing, including a file larger than the limit.
std::optional<std::string> ReadBytes(const std::filesystem::path& path, std::size_t limit) {
  std::string bytes;
  if (ReadFileBounded(path, limit, bytes) != FileRead::kOk) return std::nullopt;
  return bytes;
}

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  return ReplaceFile(path, bytes) == FileWrite::kOk;
}

// Only spaces, tabs and carriage returns are stripped, and an all-blank line gives an empty view.
// For example, "  MODELEND\r" becomes "MODELEND".
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The log split at its MODELEND line: the model text before it, the log block after it.
struct LogParts {
  std::string model;
  std::string_view block;
};

// Lines are scanned in order and the first marker line wins, so any later MODELEND stays in the
// block. The model keeps everything before the marker line, and the block starts after that line's
// newline. For example, "A\nMODELEND x\nLog" splits into "A\n" and "Log". Text with no marker
// gives nothing.
std::optional<LogParts> SplitAtModelEnd(std::string_view bytes) {
  constexpr std::string_view kModelEnd = "MODELEND";
  constexpr std::string_view kGluedEnd = "}MODELEND";
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t newline = bytes.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? bytes.size() : newline;
    const std::size_t next = newline == std::string_view::npos ? bytes.size() : newline + 1;
    const std::string_view line = bytes.substr(start, end - start);
    const std::string_view trimmed = Trim(line);
    const std::string_view firstWord = trimmed.substr(0, trimmed.find_first_of(" \t"));
    if (firstWord == kModelEnd) return LogParts{std::string(bytes.substr(0, start)), bytes.substr(next)};
    // A model text without a final line end ran into the marker when an older writer saved it.
    if (trimmed.size() >= kGluedEnd.size() &&
        trimmed.substr(trimmed.size() - kGluedEnd.size()) == kGluedEnd) {
      // rfind takes the last "}MODELEND" in the line, and the model keeps the brace. For example,
      // a line "  }MODELEND" starting at byte 10 gives brace 12, so the model is bytes 0 to 12
      // plus "\n".
      const std::size_t brace = start + line.rfind(kGluedEnd);
      return LogParts{std::string(bytes.substr(0, brace + 1)) + "\n", bytes.substr(next)};
    }
    start = next;
  }
  return std::nullopt;
}

// The values are joined by single spaces and end with a newline: {1, 0} gives "1 0\n".
std::string IntLine(std::initializer_list<int> values) {
  std::string line;
  for (const int value : values) {
    if (!line.empty()) line += ' ';
    line += std::to_string(value);
  }
  return line + '\n';
}

}  // namespace

// The order of writes here must match the order of reads in LoadLogText.
std::string WriteLogText(std::string_view modelText, std::string_view modelName, std::string_view landName) {
  if (!HasRecordedStart()) return {};
  std::string out(modelText);
  if (!out.empty() && out.back() != '\n') out += '\n';  // MODELEND must start a line of its own
  out += "MODELEND\n";
  out += "Log 1.3 {\n";
  const Regulation& r = g_Replay.recordRegulation;
  // Each flag is written as 1 or 0, and the eighth value is always 0.
  out += IntLine({r.gravity != 0, r.air != 0, r.wheelTorque != 0, r.jet != 0, r.unbreakable != 0, r.ccd != 0,
                  r.script != 0, 0});
  out.append(modelName).append("\n");
  out.append(landName).append("\n");
  // These are the chip states saved when the recording started, not the current chips.
  for (int i = 0; i < g_World.chipCount; ++i) WriteBodyState(out, *g_World.savedChips[i]);
  out += IntLine({g_ModelTables.startTick});
  for (int i = 0; i < g_ModelTables.variableCount; ++i) out += FormatLogFloat(g_ModelTables.variables[i].startValue) + '\n';
  out += IntLine({g_Replay.recordNextCheckpoint, g_Replay.recordCourseTime, g_Replay.recordCountdown});
  // Version 1.3 is newer than 1.2, so the reader expects the view-target line and the three zero
  // lines. Together they hold the two integers and nine floats it skips.
  out += IntLine({g_Replay.recordViewTarget, 0, 0});
  for (int i = 0; i < 3; ++i) out += "0.000000 0.000000 0.000000\n";
  const int frames = g_Replay.frameCount < kMaxReplayFrames ? g_Replay.frameCount : kMaxReplayFrames;
  for (int f = 0; f < frames; ++f) {
    // Each value is preceded by a space, so every frame line begins with one.
    for (int k = 0; k < kMaxKeys; ++k) out += ' ' + std::to_string(g_Replay.keys[f][k]);
    out += '\n';
  }
  // The reader stops at the first negative value, so -1 closes the frame list.
  out += "-1\n}\n";
  return out;
}

bool SaveLog(const std::filesystem::path& logPath, const std::filesystem::path& modelPath,
             std::string_view modelName, std::string_view landName, std::string& error) {
  const std::optional<std::string> model = ReadBytes(modelPath, kMaxModelFileBytes);
  if (!model) {
    error = "the model file " + modelPath.string() + " cannot be read";
    return false;
  }
  const std::string text = WriteLogText(*model, modelName, landName);
  if (text.empty()) {
    error = "nothing was recorded for this model";
    return false;
  }
  // errno is cleared first so that a value left by an earlier call is not reported. It is copied
  // before building the message can change it.
  errno = 0;
  switch (ReplaceFile(logPath, text)) {
    case FileWrite::kOk: return true;
    case FileWrite::kNotRegular: error = "the name is taken by something that is not a file"; return false;
    case FileWrite::kCannotWrite: {
      const int cause = errno;
      error = "the file cannot be written";
      if (cause != 0) error += std::string(" (") + std::strerror(cause) + ")";
      return false;
    }
  }
  // This is reached only when ReplaceFile returns a value not listed above.
  return false;
}

bool SaveLog(const std::filesystem::path& logPath, const std::filesystem::path& modelPath,
             std::string_view modelName, std::string_view landName) {
  std::string error;
  return SaveLog(logPath, modelPath, modelName, landName, error);
}

bool LoadLog(const std::filesystem::path& logPath, const std::filesystem::path& dataDir, ModelLuaHost& lua) {
  const std::optional<std::string> bytes = ReadBytes(logPath, kMaxLogFileBytes);
  return bytes && LoadLogText(*bytes, dataDir, lua);
}

bool LoadLog(const std::filesystem::path& logPath, const std::filesystem::path& dataDir) {
  NoModelLuaHost none;
  return LoadLog(logPath, dataDir, none);
}

bool LoadLogText(std::string_view bytes, const std::filesystem::path& dataDir) {
  NoModelLuaHost none;
  return LoadLogText(bytes, dataDir, none);
}

bool LoadLogText(std::string_view bytes, const std::filesystem::path& dataDir, ModelLuaHost& lua) {
  // In-memory text is held to the same bound as a log read from disk.
  if (bytes.size() > kMaxLogFileBytes) return false;
  const std::optional<LogParts> parts = SplitAtModelEnd(bytes);
  if (!parts) return false;
  // Nothing changes until the model is known to build and its copy is written.
  if (LoadModelText(parts->model, true) != kModelOk) return false;
  // The copy is written between the two builds. A failed write returns before the second build and
  // before any saved state changes.
  if (!WriteBytes(dataDir / kLogModelFileName, parts->model)) return false;
  if (LoadModelText(parts->model, false, lua) != kModelOk || g_World.chipCount <= 0) return false;
  // Chip 0 is the root of the rebuilt tree.
  g_World.InitChipTree(g_World.chips[0], g_World.chips[0]);

  TextScanner scan(parts->block);
  std::string word;
  double version = 0.0;
  scan.Word(word, 16);  // "Log"
  // The header is not checked. If the version cannot be read it stays 0, and the log is treated as
  // one without the view-target lines.
  scan.Double(version);
  scan.SkipSpace();
  scan.Literal('{');
  // Gravity, Air, wheel torque, Jet, Unbreakable, then CCD before Script; the eighth is ignored.
  std::uint8_t* const flags[7] = {&g_Replay.recordRegulation.gravity,     &g_Replay.recordRegulation.air,
                                  &g_Replay.recordRegulation.wheelTorque, &g_Replay.recordRegulation.jet,
                                  &g_Replay.recordRegulation.unbreakable, &g_Replay.recordRegulation.ccd,
                                  &g_Replay.recordRegulation.script};
  for (int i = 0; i < 8; ++i) {
    int value = 0;
    // Reading stops at the first value that is not an integer. Flags not reached keep their
    // previous values.
    if (!scan.Int(value)) break;
    if (i < 7) *flags[i] = value != 0 ? 1 : 0;
  }
  std::string line;
  // A limit of 0 discards the rest of the flags line.
  scan.ReadLine(line, 0);                      // the rest of the flags line
  // The model's name is read only to pass over it; the next line overwrites it with the land.
  scan.ReadLine(line, kMaxPlainFileName + 1);  // the model's name, replaced by the copy's
  scan.ReadLine(line, kMaxPlainFileName + 1);
  const std::string_view land = Trim(line);
  // A land name that is not a plain file name is stored as empty.
  g_Replay.logLandName = IsPlainFileName(land) ? std::string(land) : std::string();

  // The saved arrays first take the freshly built chips and objects. Fields the log does not carry
  // then come from the build, and ReadBodyState overwrites the rest.
  CopyChipArrayLinked(g_World, g_World.savedChips, g_World.chips);
  CopyChipArray(g_World, g_World.savedObjects, g_World.objects);
  std::array<std::uint8_t, World::kMaxChips> noParent{};
  // Parent flags are collected for every chip first. Detaching happens only after all chip states
  // and the start tick have been read.
  for (int i = 0; i < g_World.chipCount; ++i) noParent[i] = ReadBodyState(scan, *g_World.savedChips[i]) != 0;
  scan.Int(g_ModelTables.startTick);
  // A chip that had no parent at the start of the recording is broken off again.
  for (int i = 0; i < g_World.chipCount; ++i)
    if (noParent[i] != 0) g_World.Detach(g_World.savedChips[i]);
  for (int i = 0; i < g_ModelTables.variableCount; ++i) scan.Float(g_ModelTables.variables[i].startValue);
  scan.Int(g_Replay.recordNextCheckpoint);
  scan.Int(g_Replay.recordCourseTime);
  scan.Int(g_Replay.recordCountdown);
  // A 1.3 log reads the view target, two ignored integers and nine floats. An older log reads none
  // of them, and recordViewTarget keeps its value.
  if (version > kVersionWithViewTarget) {
    int ignored = 0;
    float zero = 0.0f;
    scan.Int(g_Replay.recordViewTarget);
    scan.Int(ignored);
    scan.Int(ignored);
    for (int i = 0; i < 9; ++i) scan.Float(zero);
  }
  // Frames of 17 values up to a negative value, 5400 frames, or a text that ends or is no number.
  int frames = 0;
  while (frames < kMaxReplayFrames) {
    std::array<std::int32_t, kMaxKeys> keys{};
    bool complete = true;
    // A frame counts only when all 17 values read and none is negative. A partial frame or the -1
    // terminator ends the list without storing it.
    for (int k = 0; k < kMaxKeys && complete; ++k) complete = scan.Int(keys[k]) && keys[k] >= 0;
    if (!complete) break;
    g_Replay.keys[frames++] = keys;
  }
  g_Replay.frameCount = frames;
  g_Replay.frame = 0;
  g_Replay.state = kReplayIdle;  // a recording running until now would otherwise swallow the loaded frames
  // The record counts are set to the loaded world, so HasRecordedStart holds and no objects are
  // removed on return.
  g_Replay.recordChipCount = g_World.chipCount;
  g_Replay.recordObjectCount = g_World.objectCount;

  ReturnToRecordedStart();
  return true;
}

std::filesystem::path LogLandPath(std::string_view landName, const std::filesystem::path& resourcesDir,
                                  const std::filesystem::path& dataDir) {
  // The comparison is exact and case-sensitive: only "Land.x" comes from the Resources folder.
  return (landName == "Land.x" ? resourcesDir : dataDir) / std::string(landName);
}
