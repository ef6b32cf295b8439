// The export's exact lines: block heads in both styles, variables, key lines, body lines.
#include "editor/model_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vte {
namespace {

// Ends every line with CRLF, the last one included, as the export writes them.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// With last at 5, the first chip added is number 6, then 7, 8, and so on; variable names such as
// a6 and p8 follow from this.
struct Tree {
  ChipCounter counter;
  ChipRef core = MakeChip(counter, kTypeCore);
  Tree() { counter.last = 5; }  // the view's markers took 2..5
};

TEST(ModelExportTest, CoreOnlyInBothStyles) {
  Tree t;
  // Style 1 keeps each opening brace on its head line, while style 2 puts it on a line of its own;
  // an empty chip's {} stays on its body line in both.
  EXPECT_EQ(ExportModel(*t.core, 1).text,
            Lines({"Val{", "}", "Key{", "}", "Body {", "\tCore(){}", "}", "Script {", "}"}));
  EXPECT_EQ(ExportModel(*t.core, 2).text,
            Lines({"Val", "{", "}", "Key", "{", "}", "Body", "{", "\tCore(){}", "}", "Script", "{", "}"}));
  // A style the reader could not read (no block heads) is written as style 1.
  EXPECT_EQ(ExportModel(*t.core, 3).text, ExportModel(*t.core, 1).text);
}

TEST(ModelExportTest, ChipWithVariableAndJetWithColour) {
  Tree t;
  // This chip is 6, the jet 7 and the trim 8, hence a6 and p8.
  ChipRef chip = t.core->AddChild(t.counter, kTypeChip, kVecNorth);
  chip->MinAngle = -90;
  chip->MaxAngle = 90;
  chip->StepAngle = 5;
  chip->SetKeyAngle(0, 10);
  chip->SetKeyAngle(1, -10);
  chip->SetKeyAngle(2, 0.4);  // rounds to 0: no entry
  ChipRef jet = chip->AddChild(t.counter, kTypeJet, kVecEast);
  jet->Power = 500;
  jet->Color = 0xFF0000;  // blue in 0x00BBGGRR
  ChipRef trim = t.core->AddChild(t.counter, kTypeTrim, kVecWest);
  // A variable's default is its value, 2.5; the step is 0 because StepPower is never set.
  trim->Power = 2.5;
  trim->MinPower = -1000;
  trim->MaxPower = 1000;
  trim->SetKeyPower(0, -500);
  trim->Color = 255;
  // The jet's power is a constant and is written inline, while the trim's power names its variable
  // p8. Key 2 has no line because it has no entries.
  EXPECT_EQ(ExportModel(*t.core, 1).text,
            Lines({"Val{", "a6(default=0,min=-90,max=90,step=5)", "p8(default=2.5,min=-1000,max=1000,step=0)", "}",
                   "Key{", "0:a6(step=10),p8(step=-500)", "1:a6(step=-10)", "}",
                   "Body {", "\tCore(){", "\t\tN:Chip(angle=a6){", "\t\t\tE:Jet(color=#FF,power=500){}", "\t\t}",
                   "\t\tW:Trim(color=#FF0000,power=p8){}", "\t}", "}", "Script {", "}"}));
  EXPECT_EQ(ExportModel(*t.core, 2).text,
            Lines({"Val", "{", "a6(default=0,min=-90,max=90,step=5)", "p8(default=2.5,min=-1000,max=1000,step=0)",
                   "}", "Key", "{", "0:a6(step=10),p8(step=-500)", "1:a6(step=-10)", "}", "Body", "{", "\tCore()",
                   "\t{", "\t\tN:Chip(angle=a6)", "\t\t{", "\t\t\tE:Jet(color=#FF,power=500){}", "\t\t}",
                   "\t\tW:Trim(color=#FF0000,power=p8){}", "\t}", "}", "Script", "{", "}"}));
}

// Each case puts one chip under the core and looks for its line between the core's head and its
// closing brace. Numbers are written without exponents (1e-7 as 0.0000001, 1e20 in full), colours
// as hex without leading zeros, and a colour of 0 is still written because only -1 means none.
TEST(ModelExportTest, BodyLinesOfEachChip) {
  const struct {
    const char* name;
    int type;
    int vec;
    double angle, minAngle, maxAngle, power, color;
    const char* line;
  } cases[] = {
      {"constant angle", kTypeChip, kVecSouth, 30, 0, 0, 0, -1, "S:Chip(angle=30){}"},
      {"no attributes", kTypeFrame, kVecEast, 0, 0, 0, 0, -1, "E:Frame(){}"},
      {"variable angle default 0", kTypeRudder, kVecWest, 0, -45, 45, 0, -1, "W:Rudder(angle=a6){}"},
      {"wheel", kTypeWheel, kVecNorth, 0, 0, 0, -300.5, 0x00FF00, "N:Wheel(color=#FF00,power=-300.5){}"},
      {"trim frame", kTypeTrimFrame, kVecSouth, 1e-7, 0, 0, 0, -1, "S:Trimf(angle=0.0000001){}"},
      {"rudder frame huge", kTypeRudderFrame, kVecEast, 0, 0, 0, 1e20, -1, "E:Rudderf(power=100000000000000000000){}"},
      {"pasted core", kTypeCore, kVecNorth, 15, 0, 0, 0, -1, "N:Chip(angle=15){}"},
      {"type from a file only", 8, kVecNorth, 0, 0, 0, 0, 0, "N:Chip(color=#0){}"},
      // A colour value beyond 0xFFFFFF (only from a file) keeps its low 24 bits.
      {"colour beyond 24 bits", kTypeChip, kVecNorth, 0, 0, 0, 0, 0x7F123456, "N:Chip(color=#563412){}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    ChipRef chip = t.core->AddChild(t.counter, c.type, c.vec);
    chip->Angle = c.angle;
    chip->MinAngle = c.minAngle;
    chip->MaxAngle = c.maxAngle;
    chip->Power = c.power;
    chip->Color = c.color;
    const std::string text = ExportModel(*t.core, 1).text;
    // The only chip is number 6, which is why the variable case reads a6.
    EXPECT_NE(text.find("\r\n\tCore(){\r\n\t\t" + std::string(c.line) + "\r\n\t}\r\n"), std::string::npos) << text;
  }
}

TEST(ModelExportTest, DeletedChipsWriteNothingButKeepBraces) {
  Tree t;
  ChipRef chip = t.core->AddChild(t.counter, kTypeChip, kVecNorth);
  ChipRef child = chip->AddChild(t.counter, kTypeChip, kVecNorth);
  child->MaxAngle = 10;
  child->SetKeyAngle(0, 1);
  child->Del();
  // The deleted child gets no Val or Key entry despite its variable and key, yet its parent still
  // opens and closes a block on separate lines as though it had a child.
  EXPECT_EQ(ExportModel(*t.core, 1).text,
            Lines({"Val{", "}", "Key{", "}", "Body {", "\tCore(){", "\t\tN:Chip(){", "\t\t}", "\t}", "}", "Script {", "}"}));
}

TEST(ModelExportTest, ChipCountWarningCountsWheelsTwice) {
  const struct {
    int chips;
    int wheels;
    bool warn;
  } cases[] = {{510, 0, false}, {511, 0, true}, {0, 255, false}, {1, 255, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chips);
    Tree t;
    ChipRef parent = t.core;
    // Wheels come first. Every fourth new chip becomes the next parent, so each parent carries
    // four children and the chain grows deep without crowding any one chip.
    for (int i = 0; i < c.chips + c.wheels; ++i) {
      ChipRef next = parent->AddChild(t.counter, i < c.wheels ? kTypeWheel : kTypeChip, kVecNorth);
      if (i % 4 == 3) parent = next;
    }
    const ExportedModel model = ExportModel(*t.core, 1);
    EXPECT_EQ(model.chipSum, 1 + c.chips + 2 * c.wheels);
    EXPECT_EQ(model.TooManyChips(), c.warn);
  }
}

}  // namespace
}  // namespace vte
