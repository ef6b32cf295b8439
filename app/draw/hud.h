// The HUD text of a frame: script errors and the scripts' text lines, the course timer and its result
// code, the recording and replay state, the view letter, the regulation letters, the course name, the
// meter numbers and the list of displayed variables. What it shows comes in a HudState; the text goes
// out through HudText, so that the layout can be checked with a fake text measure.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "physics/regulation.h"
#include "platform/settings/app_settings.h"
#include "platform/render/texture_font.h"

struct ModelVariable;

inline constexpr int kHudTextLines = 25;
// Every HUD text is cut to this many bytes, as a 256-byte buffer holds it.
inline constexpr std::size_t kHudTextBytes = 255;

enum class HudFont : std::uint8_t {
  Small,   // the 9-point texture font
  Large,   // the 16-point texture font
  Script,  // the fixed-pitch font of the script text lines, which shows any UTF-8
};

// Where the HUD's text goes.
class HudText {
 public:
  virtual ~HudText() = default;
  virtual TextSize Measure(HudFont font, std::string_view text) = 0;
  virtual void Draw(HudFont font, float x, float y, std::uint32_t argb, std::string_view text) = 0;
};

// Script kinds of a model (its SCRIPT or LUA block).
inline constexpr int kScriptKindScript = 0;
inline constexpr int kScriptKindLua = 1;

// Everything one frame's HUD shows.
struct HudState {
  int width = 0;   // back buffer, pixels
  int height = 0;
  ShowFlags show;
  // The model script's kind, error code, text and position (in the script text), and its text.
  int modelScriptKind = kScriptKindScript;
  int modelErrorCode = 0;
  std::string_view modelErrorText;
  std::string_view modelScriptText;
  int modelErrorPosition = 0;
  // The scenario script's error.
  int scenarioErrorCode = 0;
  std::string_view scenarioErrorText;
  std::array<std::string_view, kHudTextLines> scenarioLines{};
  std::array<std::string_view, kHudTextLines> modelLines{};
  // The course: 0 none; the time in frames (negative before the start), the start countdown in frames,
  // the next checkpoint and the course's checkpoint count, its name, and the sums of land and game file.
  int currentCourse = 0;
  int courseTime = 0;
  int countdown = 0;
  int nextCheckpoint = 0;
  int checkpointCount = 0;
  std::string_view courseName;
  std::uint32_t landSum = 0;
  std::uint32_t gameFileSum = 0;
  // Recording (1) or playing (2), the replay frame and the world's frame time in seconds.
  int replayState = 0;
  int replayFrame = 0;
  float frameTime = 1.0f / 30.0f;
  int viewMode = 0;
  Regulation regulation;
  float chip0Height = 0.0f;
  float jetTotal = 0.0f;
  std::span<const ModelVariable> variables;
};

// What the HUD keeps between frames: the result code of a finished course.
struct HudMemory {
  std::uint32_t resultCode = 0;
  bool resultComputed = false;
};

// The 32-bit code that proves a finished run: a mix of the final course time, the checkpoints passed and
// the sums that identify the land and the game file.
std::uint32_t CourseResultCode(const HudState& state);

// The text in the brackets of a SCRIPT error: up to 38 bytes of the script just before the error
// position, never past the text's end.
std::string_view ScriptErrorExcerpt(std::string_view script, int position);

// The model or scenario error line, or an empty text without an error.
std::string ModelErrorLine(const HudState& state);
std::string ScenarioErrorLine(const HudState& state);

// Draws every HUD text of the frame.
void RenderHud(HudText& text, const HudState& state, HudMemory& memory);
