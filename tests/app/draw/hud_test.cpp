// The HUD text layout with a fake text measure: each glyph is 6 pixels wide in the small font and 12
// in the large one, so every position the HUD computes can be checked by hand.
#include "app/draw/hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_variables.h"

namespace {

// One recorded Draw call. The defaulted == compares every field, and positions compare as exact
// floats, so each expected record must match to the pixel and the colour bit.
struct DrawnText {
  HudFont font;
  float x, y;
  std::uint32_t color;
  std::string text;
  bool operator==(const DrawnText&) const = default;
};

// Lets gtest print a DrawnText when an expectation fails. The colour goes out in hex, and std::dec
// puts the stream back for the text after it.
std::ostream& operator<<(std::ostream& out, const DrawnText& d) {
  return out << "{" << static_cast<int>(d.font) << ", " << d.x << ", " << d.y << ", " << std::hex << d.color
             << std::dec << ", \"" << d.text << "\"}";
}

// Measure counts bytes, not characters, at 6 pixels each (12 in Large), with a height of 10 (20 in
// Large); Draw only records. So "READY" measures 30 x 10, and a two-byte "é" is 12 pixels wide in
// the small or script font.
class FakeText : public HudText {
 public:
  TextSize Measure(HudFont font, std::string_view text) override {
    return {static_cast<int>(text.size()) * (font == HudFont::Large ? 12 : 6), font == HudFont::Large ? 20 : 10};
  }
  void Draw(HudFont font, float x, float y, std::uint32_t argb, std::string_view text) override {
    drawn.push_back({font, x, y, argb, std::string(text)});
  }
  // The drawn texts equal to `text`, in order.
  std::vector<DrawnText> Of(const std::string& text) const {
    std::vector<DrawnText> out;
    for (const DrawnText& d : drawn) {
      if (d.text == text) out.push_back(d);
    }
    return out;
  }
  // Every Draw call in the order RenderHud made it, outline copies included.
  std::vector<DrawnText> drawn;
};

// The opaque ARGB colours the HUD is expected to use, compared bitwise through DrawnText.
constexpr std::uint32_t kGrey = 0xFFC8C8C8, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF001EFF,
                        kDarkGrey = 0xFF646464;

// A 640 x 480 state with all four HUD sections off, so each test turns on only the section it
// checks and out.drawn holds nothing else.
HudState Quiet() {
  HudState s;
  s.width = 640;
  s.height = 480;
  s.show = ShowFlags{};
  s.show.showMessage = s.show.showRegulation = s.show.showMeter = s.show.showVariable = 0;
  return s;
}

TEST(Hud, ScriptLinesChooseTheirFontAndAreOutlined) {
  HudState s = Quiet();
  s.show.showMessage = 1;
  // A leading '&' asks for the script font and is not itself drawn: the line shows as "Text".
  s.scenarioLines[0] = "&Text";
  s.scenarioLines[1] = "caf\xC3\xA9";
  s.modelLines[2] = "Text";
  FakeText out;
  HudMemory memory;
  RenderHud(out, s, memory);

  // The scenario column starts 220 pixels in from the right edge, plus a 16 pixel margin: x0 =
  // 436.
  const float x0 = 640 - 220 + 16;
  const std::vector<DrawnText> amp = out.Of("Text");
  ASSERT_EQ(amp.size(), 10u);  // the scenario's '&' line and the model's plain line, five copies each
  // The outline copies come first, grey and one pixel off. The fifth copy, black at the row's own
  // place, is drawn on top of them.
  EXPECT_EQ(amp[0], (DrawnText{HudFont::Script, x0 - 1, 45 - 1, kGrey, "Text"}));
  EXPECT_EQ(amp[4], (DrawnText{HudFont::Script, x0, 45, kBlack, "Text"}));
  // Entries 5 to 9 are the model's line: Small font, since it has no '&' and only ASCII, at the
  // left margin x 16.
  EXPECT_EQ(amp[9], (DrawnText{HudFont::Small, 16, 45, kBlack, "Text"}));
  const std::vector<DrawnText> utf8 = out.Of("caf\xC3\xA9");
  // This line has no '&', yet the two UTF-8 bytes of "é" put it in the script font. As the second
  // scenario row it sits 15 pixels lower, at y 60.
  ASSERT_EQ(utf8.size(), 5u);
  EXPECT_EQ(utf8[4].font, HudFont::Script);
  EXPECT_EQ(utf8[4].y, 60.0f);
}

TEST(Hud, ErrorLinesNameTheEngineAndCode) {
  const struct {
    int kind;
    int code;
    const char* text;
    int position;
    const char* expected;
  } cases[] = {
      {kScriptKindLua, -1, "bad", 0, "Lua compile error  bad"},
      {kScriptKindLua, 3, "x", 0, "Lua statement error  x"},
      {kScriptKindLua, 4, "oom", 0, "Lua memory error  oom"},
      {kScriptKindLua, 2, "nil", 0, "Lua runtime error  nil"},
      {kScriptKindScript, 5, "Syntax", 10, "Script Error  5:Syntax [ 0123456789 ]"},
      {kScriptKindScript, 5, "Syntax", 100, "Script Error  5:Syntax [ 23456789012345678901234567890123456789 ]"},
      // A position past the text's end shows at most the text's last 38 characters.
      {kScriptKindScript, 7, "End", 100000, "Script Error  7:End [ 01234567890123456789012345678901234567 ]"},
      {kScriptKindScript, 7, "End", -5, "Script Error  7:End [  ]"},
  };
  // The script is "0123456789" ten times, so index i holds the digit i % 10 and an excerpt's
  // bounds can be read off its digits. Position 100 gives indices 62 to 99, "2345...89".
  std::string script;
  for (int i = 0; i < 100; ++i) script += static_cast<char>('0' + i % 10);
  // At 68 bytes, position 100000 is held to the end, leaving indices 30 to 67, which start at '0'
  // and end at '7'.
  const std::string shortScript = script.substr(0, 68);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    HudState s = Quiet();
    s.show.showMessage = 1;
    s.modelScriptKind = c.kind;
    s.modelErrorCode = c.code;
    s.modelErrorText = c.text;
    s.modelScriptText = c.position == 100000 ? std::string_view(shortScript) : std::string_view(script);
    s.modelErrorPosition = c.position;
    FakeText out;
    HudMemory memory;
    RenderHud(out, s, memory);
    const std::vector<DrawnText> line = out.Of(c.expected);
    ASSERT_EQ(line.size(), 1u);
    // An error line is drawn once, not outlined, in red Small font at x 16, y 0.
    EXPECT_EQ(line[0], (DrawnText{HudFont::Small, 16, 0, kRed, c.expected}));
  }
  // The small font has no glyphs past ASCII: an error text with other characters (the U+FFFD that stands
  // for a byte that was not UTF-8) is drawn in the script font, as the script lines are.
  for (const bool scenario : {false, true}) {
    HudState s = Quiet();
    s.show.showMessage = 1;
    s.modelScriptKind = kScriptKindLua;
    const std::string text = "bad \xEF\xBF\xBD byte";
    (scenario ? s.scenarioErrorCode : s.modelErrorCode) = 1;
    (scenario ? s.scenarioErrorText : s.modelErrorText) = text;
    const std::string line = (scenario ? "Scenario runtime error  " : "Lua runtime error  ") + text;
    FakeText out;
    HudMemory memory;
    RenderHud(out, s, memory);
    ASSERT_EQ(out.Of(line).size(), 1u);
    // The scenario error starts at x 24 and the model error at x 16; the non-ASCII text moves both
    // to the script font.
    EXPECT_EQ(out.Of(line)[0], (DrawnText{HudFont::Script, scenario ? 24.0f : 16.0f, 0, kRed, line}));
  }
  HudState s = Quiet();
  // ScenarioErrorLine builds the text directly, without a render; code 4 reads as a memory error,
  // as it does for Lua.
  s.scenarioErrorCode = 4;
  s.scenarioErrorText = "too much";
  EXPECT_EQ(ScenarioErrorLine(s), "Scenario memory error  too much");
  // Every HUD text is cut to 255 bytes.
  const std::string longText(1000, 'x');
  s.scenarioErrorText = longText;
  s.scenarioErrorCode = 9;
  // 1000 bytes are cut to kHudTextBytes even under code 9, which none of the cases above names.
  EXPECT_EQ(ScenarioErrorLine(s).size(), kHudTextBytes);
}

TEST(Hud, ErrorsAndTextLinesStayOnTheirRowsAndInsideTheWindow) {
  // 300 bytes is wider than any column; accents is 100 two-byte "é", 200 bytes in all.
  const std::string longWord(300, 'x');
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  const struct {
    const char* what;
    bool scenario;      // a scenario text, else a model text
    bool error;         // the script's error, else its first text line
    std::string text;
    std::string shown;  // the text drawn, after its prefix
  } cases[] = {
      {"an error with line breaks", false, true, "a.lua:3: bad\nstack traceback:\r\n\tx", "a.lua:3: bad stack traceback: \tx"},
      {"a scenario error with a line break", true, true, "one\ntwo", "one two"},
      {"a print line with line breaks", false, false, "left\n\nright", "left right"},
      // 6 pixels a byte: (640 - 16) / 6 bytes fit, 19 of them "Lua runtime error  ".
      {"an error longer than the window", false, true, longWord, std::string(85, 'x')},
      // The outline reaches one pixel past the text: (640 - 16 - 1) / 6.
      {"a model line longer than the window", false, false, longWord, std::string(103, 'x')},
      {"a scenario line longer than the window", true, false, longWord, std::string(33, 'x')},
      // Cut between characters: 33 bytes would fit, 32 are shown.
      {"a scenario line of two-byte characters", true, false, accents, accents.substr(0, 32)},
  };
  // The scenario column starts at 436, so (640 - 436 - 1) / 6 = 33 bytes fit there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HudState s = Quiet();
    s.show.showMessage = 1;
    s.modelScriptKind = kScriptKindLua;
    if (c.error) {
      (c.scenario ? s.scenarioErrorCode : s.modelErrorCode) = 2;
      (c.scenario ? s.scenarioErrorText : s.modelErrorText) = c.text;
    } else {
      (c.scenario ? s.scenarioLines : s.modelLines)[0] = c.text;
    }
    FakeText out;
    HudMemory memory;
    RenderHud(out, s, memory);
    // Text lines carry no prefix; error lines start with the engine's name and the error kind.
    const std::string prefix = !c.error ? "" : c.scenario ? "Scenario runtime error  " : "Lua runtime error  ";
    const std::vector<DrawnText> drawn = out.Of(prefix + c.shown);
    // An error is drawn once; a text line is drawn five times for its outline.
    ASSERT_EQ(drawn.size(), c.error ? 1u : 5u);
    for (const DrawnText& d : out.drawn) {
      // Every call, outline copies included, must hold no CR or LF and, at 6 pixels a byte, end no
      // further right than 640.
      EXPECT_EQ(d.text.find_first_of("\r\n"), std::string::npos) << d;
      EXPECT_LE(d.x + static_cast<float>(d.text.size() * 6), 640.0f) << d;
    }
  }
}

TEST(Hud, TheCourseTimerShowsReadyCountdownTimeAndTheResultCode) {
  HudState s = Quiet();
  s.show.showRegulation = 1;
  s.currentCourse = 1;
  s.checkpointCount = 4;
  HudMemory memory;

  // A negative course time shows READY once, centred on w - 47: 5 bytes x 6 = 30 pixels wide, so x
  // = 640 - 47 - 15.
  s.courseTime = -1;
  FakeText ready;
  RenderHud(ready, s, memory);
  EXPECT_EQ(ready.Of("READY"), (std::vector<DrawnText>{{HudFont::Small, 640 - 47 - 15, 85, kBlack, "READY"}}));

  const struct {
    int countdown;
    const char* digit;
  } countdowns[] = {{90, "4"}, {89, "3"}, {60, "3"}, {59, "2"}, {30, "2"}, {29, "1"}, {1, "1"}};
  for (const auto& c : countdowns) {
    s.courseTime = 10;
    s.countdown = c.countdown;
    FakeText out;
    RenderHud(out, s, memory);
    // The digit is Large, 12 pixels wide, centred on w - 48, so x = 640 - 48 - 6; red, at y 80.
    EXPECT_EQ(out.Of(c.digit), (std::vector<DrawnText>{{HudFont::Large, 640 - 48 - 6, 80, kRed, c.digit}}))
        << c.countdown;
  }

  s.countdown = 0;
  s.courseTime = 754;  // 25.13 s
  s.nextCheckpoint = 1;
  FakeText running;
  RenderHud(running, s, memory);
  // "025.13" is 6 bytes, 36 pixels; centred on w - 47, its left edge is 640 - 47 - 18.
  const float x = 640 - 47 - 18;
  // Four grey copies offset left, right, up and down, then the time in blue on top while the
  // course runs.
  const std::vector<DrawnText> expected = {{HudFont::Small, x - 1, 85, kGrey, "025.13"},
                                           {HudFont::Small, x + 1, 85, kGrey, "025.13"},
                                           {HudFont::Small, x, 84, kGrey, "025.13"},
                                           {HudFont::Small, x, 86, kGrey, "025.13"},
                                           {HudFont::Small, x, 85, kBlue, "025.13"}};
  EXPECT_EQ(running.Of("025.13"), expected);
  // No result code while the next checkpoint is 1.
  EXPECT_FALSE(memory.resultComputed);

  // Finished: red time and the code under it, computed once and kept.
  s.nextCheckpoint = 3;
  // With next checkpoint 3 of 4, RenderHud treats the course as finished and fills
  // memory.resultCode.
  FakeText finished;
  RenderHud(finished, s, memory);
  ASSERT_TRUE(memory.resultComputed);
  EXPECT_EQ(finished.Of("025.13").back().color, kRed);
  char code[9];
  // The code shows as eight upper-case hex digits: 48 pixels centred on w - 47 gives x = 640 - 47
  // - 24, at y 130.
  std::snprintf(code, sizeof code, "%08X", memory.resultCode);
  const std::vector<DrawnText> codeTexts = finished.Of(code);
  ASSERT_EQ(codeTexts.size(), 5u);
  EXPECT_EQ(codeTexts.back(), (DrawnText{HudFont::Small, 640 - 47 - 24, 130, kRed, code}));
  const std::uint32_t kept = memory.resultCode;
  // Once resultComputed is set, a later time leaves the stored code as it is.
  s.courseTime = 800;
  FakeText later;
  RenderHud(later, s, memory);
  EXPECT_EQ(memory.resultCode, kept);
  // The code depends on the time and on the land.
  HudState other = s;
  other.courseTime = 755;
  // CourseResultCode reads only the state, so one tick more time, or a landSum of 1, must each
  // give a different code.
  EXPECT_NE(CourseResultCode(other), CourseResultCode(s));
  other = s;
  other.landSum = 1;
  EXPECT_NE(CourseResultCode(other), CourseResultCode(s));
}

TEST(Hud, ReplayViewRegulationAndCourseName) {
  HudState s = Quiet();
  s.show.showRegulation = 1;
  s.replayState = 2;
  s.replayFrame = 300;
  s.viewMode = -1;
  s.regulation = Regulation{};
  s.regulation.air = 0;
  // printf conversion specifiers as the name check that it is drawn literally, never used as a
  // format.
  s.courseName = "%s%n";
  FakeText out;
  HudMemory memory;
  RenderHud(out, s, memory);
  // Replay frame 300 reads "0010.00", left edge at 640 - 106, y 45, drawn once in grey.
  EXPECT_EQ(out.Of("0010.00"), (std::vector<DrawnText>{{HudFont::Small, 640 - 106, 45, kGrey, "0010.00"}}));
  EXPECT_EQ(out.Of("PLAY"), (std::vector<DrawnText>{{HudFont::Small, 640 - 47 - 3, 45, kBlue, "PLAY"}}));
  // With regulation.air 0 a red X is drawn at 640 - 204 and no A appears; S and G stay grey.
  EXPECT_EQ(out.Of("X"), (std::vector<DrawnText>{{HudFont::Small, 640 - 204, 15, kRed, "X"}}));
  EXPECT_TRUE(out.Of("A").empty());
  EXPECT_EQ(out.Of("S"), (std::vector<DrawnText>{{HudFont::Small, 640 - 26, 15, kGrey, "S"}}));
  EXPECT_EQ(out.Of("G"), (std::vector<DrawnText>{{HudFont::Small, 640 - 170, 15, kGrey, "G"}}));
  // The course name is drawn as it stands, right-aligned to w - 16.
  const std::vector<DrawnText> name = out.Of("%s%n");
  ASSERT_EQ(name.size(), 5u);
  // 4 bytes x 6 = 24, so x = 640 - 24 - 16, at y 40, outlined like the other name lines.
  EXPECT_EQ(name.back(), (DrawnText{HudFont::Small, 640 - 24 - 16, 40, kGrey, "%s%n"}));

  s.viewMode = 3;
  s.replayState = 1;
  s.currentCourse = 2;
  s.courseTime = -1;
  FakeText course;
  RenderHud(course, s, memory);
  // View mode 3 draws a single D.
  EXPECT_EQ(course.Of("D").size(), 1u);
  EXPECT_EQ(course.Of("REC"), (std::vector<DrawnText>{{HudFont::Small, 640 - 122, 65, kRed, "REC"}}));
}

TEST(Hud, MeterNumbersAndTheVariableList) {
  HudState s = Quiet();
  s.show.showMeter = 1;
  s.show.showVariable = 1;
  s.chip0Height = 12.4f;
  s.jetTotal = 2500.0f;
  std::vector<ModelVariable> variables(4);
  // A 10-character name is longer than 8: the list shows its first 8 followed by "..".
  variables[0].SetName("THROTTLE12");
  variables[0].display = 1;
  variables[0].value = 1.5f;
  variables[1].SetName("HIDDEN");
  variables[1].display = 0;
  variables[2].SetName("GEAR");
  variables[2].display = 1;
  variables[2].value = -2.0f;
  variables[3].SetName("STEERING");  // exactly 8 characters: shown whole
  variables[3].display = 1;
  variables[3].value = 0.25f;
  s.variables = variables;
  FakeText out;
  HudMemory memory;
  RenderHud(out, s, memory);
  // chip0Height 12.4 shows as the five-digit "00012", 30 pixels centred on w - 172, at y 420.
  EXPECT_EQ(out.Of("00012"), (std::vector<DrawnText>{{HudFont::Small, 640 - 172 - 15, 420, kGrey, "00012"}}));
  EXPECT_EQ(out.Of("02500"), (std::vector<DrawnText>{{HudFont::Small, 640 - 266 - 15, 420, kGrey, "02500"}}));
  // Three listed variables: rows at h - 42 - 10, h - 28 - 10 and h - 14 - 10.
  EXPECT_EQ(out.Of("THROTTLE..:"), (std::vector<DrawnText>{{HudFont::Small, 71 - 66, 429, kDarkGrey, "THROTTLE..:"},
                                                           {HudFont::Small, 70 - 66, 428, kGrey, "THROTTLE..:"}}));
  // Names end at x 70 ("THROTTLE..:" is 66 pixels), with a dark grey shadow one pixel down and
  // right drawn first. Values have two decimals and end at x 140; "1.50" is 24 pixels.
  EXPECT_EQ(out.Of("1.50").back(), (DrawnText{HudFont::Small, 140 - 24, 428, kGrey, "1.50"}));
  // GEAR takes the second row, y 442, so the hidden variable takes no row.
  EXPECT_EQ(out.Of("GEAR:").back(), (DrawnText{HudFont::Small, 70 - 30, 442, kGrey, "GEAR:"}));
  EXPECT_EQ(out.Of("-2.00").back(), (DrawnText{HudFont::Small, 140 - 30, 442, kGrey, "-2.00"}));
  EXPECT_EQ(out.Of("STEERING:"), (std::vector<DrawnText>{{HudFont::Small, 71 - 54, 457, kDarkGrey, "STEERING:"},
                                                         {HudFont::Small, 70 - 54, 456, kGrey, "STEERING:"}}));
  // display 0 keeps HIDDEN out of the list.
  EXPECT_TRUE(out.Of("HIDDEN:").empty());
}

}  // namespace
