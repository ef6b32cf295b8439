#include "app/draw/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "model/model_variables.h"
#include "base/float_to_int.h"
#include "base/utf8_cut.h"

namespace {

constexpr std::uint32_t kGrey = 0xFFC8C8C8;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF001EFF;
constexpr std::uint32_t kDarkGrey = 0xFF646464;
constexpr int kExcerptBytes = 38;       // script text shown before a SCRIPT error's position
constexpr int kShownNameBytes = 8;      // variable names are cut to this on screen
constexpr int kScenarioColumn = 220;    // the scenario lines start this far left of the right edge

// printf into the HUD's 256-byte buffer: a longer result is cut to 255 bytes.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  char buffer[kHudTextBytes + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string_view Cut(std::string_view text) { return text.substr(0, kHudTextBytes); }

// Text drawn as four copies in the outline colour at the diagonal neighbours, then itself.
void Outlined(HudText& out, HudFont font, float x, float y, std::uint32_t outline, std::uint32_t color,
              std::string_view text) {
  out.Draw(font, x - 1, y - 1, outline, text);
  out.Draw(font, x + 1, y - 1, outline, text);
  out.Draw(font, x - 1, y + 1, outline, text);
  out.Draw(font, x + 1, y + 1, outline, text);
  out.Draw(font, x, y, color, text);
}

// The four grey copies around a timer text at (x, y): left, right, above, below.
void TimerShade(HudText& out, float x, float y, std::string_view text) {
  out.Draw(HudFont::Small, x - 1, y, kGrey, text);
  out.Draw(HudFont::Small, x + 1, y, kGrey, text);
  out.Draw(HudFont::Small, x, y - 1, kGrey, text);
  out.Draw(HudFont::Small, x, y + 1, kGrey, text);
}

// The small font has glyphs for ASCII only: a text with any byte of 128 or above needs the script font.
HudFont FontFor(std::string_view text) {
  const bool ascii = std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return ascii ? HudFont::Small : HudFont::Script;
}

// A text shown on one row: each run of line breaks becomes one space, as the rows below belong to other
// texts.
std::string OneRow(std::string_view text) {
  std::string row;
  row.reserve(text.size());
  bool inBreak = false;
  for (const char c : text) {
    const bool lineBreak = c == '\n' || c == '\r';
    if (!lineBreak) row += c;
    if (lineBreak && !inBreak) row += ' ';
    inBreak = lineBreak;
  }
  return row;
}

// The longest start of `text` that is at most `room` pixels wide in `font`, cut between characters.
std::string_view FitWidth(HudText& out, HudFont font, std::string_view text, float room) {
  const auto fits = [&](std::size_t length) {
    return static_cast<float>(out.Measure(font, text.substr(0, length)).width) <= room;
  };
  if (fits(text.size())) return text;
  // A start is never wider than a longer one: the longest that fits lies between 0 and the whole.
  std::size_t low = 0, high = text.size();
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  // No UTF-8 character is cut in two: a continuation byte never starts the rest.
  while (low > 0 && low < text.size() && IsUtf8Continuation(text[low])) --low;
  return text.substr(0, low);
}

// A script text line: '&' first asks for the script font without the '&'; every other line is in the
// font its bytes need. Drawn on its row, cut at the window's right edge.
void TextLine(HudText& out, float x, float y, float right, std::string_view text) {
  const std::string row = OneRow(Cut(text));
  std::string_view line = row;
  HudFont font = FontFor(line);
  if (!line.empty() && line.front() == '&') {
    line.remove_prefix(1);
    font = HudFont::Script;
  }
  if (font == HudFont::Script) {
    x = std::trunc(x);
    y = std::trunc(y);
  }
  // The outline reaches one pixel further right.
  Outlined(out, font, x, y, kGrey, kBlack, FitWidth(out, font, line, right - x - 1));
}

// An error line in red on the top row, cut at the window's right edge.
void ErrorLine(HudText& out, float x, float right, const std::string& error) {
  const std::string row = OneRow(error);
  const HudFont font = FontFor(row);
  out.Draw(font, x, 0, kRed, FitWidth(out, font, row, right - x));
}

float HalfWidth(HudText& out, HudFont font, std::string_view text) {
  return static_cast<float>(out.Measure(font, text).width) / 2.0f;
}

void DrawMessages(HudText& out, const HudState& s) {
  const float w = static_cast<float>(s.width);
  const std::string modelError = ModelErrorLine(s);
  if (!modelError.empty()) ErrorLine(out, 16, w, modelError);
  const float x0 = std::trunc(static_cast<float>(s.width - kScenarioColumn));
  for (int i = 1; i <= kHudTextLines; ++i) {
    TextLine(out, x0 + 16, static_cast<float>(15 * i + 30), w, s.scenarioLines[i - 1]);
  }
  const std::string scenarioError = ScenarioErrorLine(s);
  if (!scenarioError.empty()) ErrorLine(out, 24, w, scenarioError);
  for (int i = 1; i <= kHudTextLines; ++i) TextLine(out, 16, static_cast<float>(15 * i), w, s.modelLines[i - 1]);
}

void DrawCourseTimer(HudText& out, const HudState& s, HudMemory& memory) {
  const float w = static_cast<float>(s.width);
  const float t = static_cast<float>(s.courseTime) / 30.0f;
  if (t < 0.0f) {
    const std::string text = "READY";
    out.Draw(HudFont::Small, w - 47 - HalfWidth(out, HudFont::Small, text), 85, kBlack, text);
    return;
  }
  if (s.countdown > 0) {
    const std::string text = Format("%d", s.countdown / 30 + 1);
    out.Draw(HudFont::Large, w - 48 - HalfWidth(out, HudFont::Large, text), 80, kRed, text);
    return;
  }
  const std::string text = Format("%06.2f", static_cast<double>(t));
  const float x = w - 47 - HalfWidth(out, HudFont::Small, text);
  TimerShade(out, x, 85, text);
  if (s.nextCheckpoint < s.checkpointCount - 1) {
    out.Draw(HudFont::Small, x, 85, kBlue, text);
    memory.resultComputed = false;
    memory.resultCode = 0;
    return;
  }
  if (!memory.resultComputed) {
    memory.resultCode = CourseResultCode(s);
    memory.resultComputed = true;
  }
  out.Draw(HudFont::Small, x, 85, kRed, text);
  const std::string code = Format("%08X", memory.resultCode);
  const float x2 = w - 47 - HalfWidth(out, HudFont::Small, code);
  TimerShade(out, x2, 130, code);
  out.Draw(HudFont::Small, x2, 130, kRed, code);
}

void DrawRegulation(HudText& out, const HudState& s, HudMemory& memory) {
  const float w = static_cast<float>(s.width);
  const bool course = s.currentCourse != 0;
  if (course) DrawCourseTimer(out, s, memory);

  const float xs = course ? w - 122 : w - 47;
  const float ys = course ? 65 : 45;
  if (s.replayState != 0 && !course) {
    const double seconds = static_cast<double>(s.replayFrame) * static_cast<double>(s.frameTime);
    out.Draw(HudFont::Small, w - 106, 45, kGrey, Format("%07.2f", seconds));
  }
  if (s.replayState == 1) out.Draw(HudFont::Small, xs, ys, kRed, "REC");
  if (s.replayState == 2) out.Draw(HudFont::Small, xs - 3, ys, kBlue, "PLAY");

  const char view = s.viewMode >= 0 && s.viewMode < 26 ? static_cast<char>('A' + s.viewMode) : 'X';
  out.Draw(HudFont::Small, w - 204, 15, kRed, std::string(1, view));

  const Regulation& r = s.regulation;
  const std::pair<std::uint8_t, const char*> letters[] = {{r.gravity, "G"}, {r.air, "A"}, {r.wheelTorque, "T"},
                                                           {r.jet, "J"},     {r.unbreakable, "U"}, {r.ccd, "C"},
                                                           {r.script, "S"}};
  for (int i = 0; i < 7; ++i) {
    if (letters[i].first != 0) out.Draw(HudFont::Small, w - 170 + 24 * i, 15, kGrey, letters[i].second);
  }

  const std::string_view name = Cut(s.courseName);
  const float cx = static_cast<float>(out.Measure(HudFont::Small, name).width);
  out.Draw(HudFont::Small, w - cx - 15, 40, kBlack, name);
  out.Draw(HudFont::Small, w - cx - 17, 40, kBlack, name);
  out.Draw(HudFont::Small, w - cx - 16, 39, kBlack, name);
  out.Draw(HudFont::Small, w - cx - 16, 41, kBlack, name);
  out.Draw(HudFont::Small, w - cx - 16, 40, kGrey, name);
}

void DrawMeterNumbers(HudText& out, const HudState& s) {
  const float w = static_cast<float>(s.width);
  const float y = static_cast<float>(s.height - 60);
  const std::string height = Format("%05.0f", static_cast<double>(s.chip0Height));
  out.Draw(HudFont::Small, w - 172 - HalfWidth(out, HudFont::Small, height), y, kGrey, height);
  const std::string jet = Format("%05.0f", static_cast<double>(s.jetTotal));
  out.Draw(HudFont::Small, w - 266 - HalfWidth(out, HudFont::Small, jet), y, kGrey, jet);
}

void RightAligned(HudText& out, float right, float y, std::string_view text) {
  const float cx = static_cast<float>(out.Measure(HudFont::Small, text).width);
  out.Draw(HudFont::Small, right + 1 - cx, y + 1, kDarkGrey, text);
  out.Draw(HudFont::Small, right - cx, y, kGrey, text);
}

void DrawVariables(HudText& out, const HudState& s) {
  int n = 0;
  for (const ModelVariable& v : s.variables) n += v.display != 0 ? 1 : 0;
  int k = 0;
  for (const ModelVariable& v : s.variables) {
    if (v.display == 0) continue;
    const float y = static_cast<float>(s.height - 14 * (n - k) - 10);
    const std::string_view full = v.Name();
    const std::string name = full.size() > kShownNameBytes ? std::string(full.substr(0, kShownNameBytes)) + "..:"
                                                           : std::string(full) + ":";
    RightAligned(out, 70, y, name);
    RightAligned(out, 140, y, Format("%.2f", static_cast<double>(v.value)));
    ++k;
  }
}

}  // namespace

std::uint32_t CourseResultCode(const HudState& s) {
  // FNV-1a over the inputs' bytes, then a final avalanche so that one frame more changes every digit.
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      h ^= (value >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  };
  mix(static_cast<std::uint32_t>(s.courseTime));
  mix(static_cast<std::uint32_t>(s.currentCourse));
  mix(static_cast<std::uint32_t>(s.checkpointCount));
  mix(s.landSum);
  mix(s.gameFileSum);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h;
}

std::string_view ScriptErrorExcerpt(std::string_view script, int position) {
  const int end = std::clamp(position, 0, static_cast<int>(std::min<std::size_t>(script.size(), 1 << 30)));
  const int start = std::max(end - kExcerptBytes, 0);
  return script.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string ModelErrorLine(const HudState& s) {
  if (s.modelErrorCode == 0) return {};
  const std::string text(Cut(s.modelErrorText));
  if (s.modelScriptKind == kScriptKindLua) {
    switch (s.modelErrorCode) {
      case -1: return Format("Lua compile error  %s", text.c_str());
      case 3: return Format("Lua statement error  %s", text.c_str());
      case 4: return Format("Lua memory error  %s", text.c_str());
      default: return Format("Lua runtime error  %s", text.c_str());
    }
  }
  const std::string excerpt(ScriptErrorExcerpt(s.modelScriptText, s.modelErrorPosition));
  return Format("Script Error  %d:%s [ %s ]", s.modelErrorCode, text.c_str(), excerpt.c_str());
}

std::string ScenarioErrorLine(const HudState& s) {
  if (s.scenarioErrorCode == 0) return {};
  const std::string text(Cut(s.scenarioErrorText));
  switch (s.scenarioErrorCode) {
    case -1: return Format("Scenario compile error  %s", text.c_str());
    case 3: return Format("Scenario statement error  %s", text.c_str());
    case 4: return Format("Scenario memory error  %s", text.c_str());
    default: return Format("Scenario runtime error  %s", text.c_str());
  }
}

void RenderHud(HudText& text, const HudState& state, HudMemory& memory) {
  if (state.show.showMessage != 0) DrawMessages(text, state);
  if (state.show.showRegulation != 0) DrawRegulation(text, state, memory);
  if (state.show.showMeter != 0) DrawMeterNumbers(text, state);
  if (state.show.showVariable != 0) DrawVariables(text, state);
}
