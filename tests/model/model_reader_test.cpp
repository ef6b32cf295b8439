/*
 * Checks the model reader: what it returns for broken text, which line it blames, the message it
 * builds, and what a good build puts in the global model tables. A fixture reloads the basic model
 * before each test, so every test starts from the same chips, and the failure tests compare a
 * summary taken before and after to show that a rejected load keeps it. Small builders such as
 * Wrap, Repeat and Variables make inputs that reach the block, child, chip and script bounds. A
 * recording Lua host shows when a build closes and creates script state. A last test forces a
 * comma-decimal C locale to show that numbers still parse.
 */
#include "model/model_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "model/chip_factory.h"
#include "model/model_chips.h"
#include "model/model_error.h"
#include "model/model_variables.h"
#include "physics/world.h"
#include "tests/model/model_summary.h"
#include "tests/support/comma_locale.h"

namespace {

using model_test::BasicModelPath;
using model_test::DataPath;
using model_test::Summarize;

// Empty VAL and KEY blocks (lines 1 to 4), then a BODY whose chips start on line 6.
std::string Wrap(const std::string& body) { return "Val {\n}\nKey {\n}\nBody {\n" + body + "}\n"; }

// Returns n copies of s joined together, or an empty string when n is 0 or less; the cases use it
// to reach the child, chip and script bounds.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Message(int line, const std::string& text) {
  return (line ? "Error at line " + std::to_string(line) + ".  " : std::string()) + text + "     ";
}

// One rejected input: the code the load must return, the line g_ModelTables.line must hold
// afterwards, and the bare message without its prefix or padding.
struct MalformedCase {
  const char* name;
  std::string text;
  int code;
  int line;
  std::string message;
};

std::string Variables(int n) {
  std::string s = "Val {\n";
  for (int i = 0; i < n; ++i) s += "V" + std::to_string(i) + "()\n";
  return s;
}

const MalformedCase kMalformed[] = {
    {"no VAL block", "Key {\n}\n", 7, 1, "There is no 'VAL' block."},
    {"VAL without brace", "Val\nX", 2, 2, "'{' is necessary."},
    {"KEY without brace", "Val {\n}\nKey\n}\n", 2, 4, "'{' is necessary."},
    {"257 variables", Variables(257) + "}\n", 3, 258, "There are a lot of variables."},
    {"variable name not a name", "Val {\n5()\n}", 4, 2, "'}' is necessary."},
    {"variable without paren", "Val {\nA x\n}", 5, 2, "'(' is necessary."},
    {"unknown variable setting", "Val {\nA(FOO=1)\n}", 6, 2, "It is a key-word doesn't know."},
    {"no KEY block", "Val {\n}\nBody {\n}", 10, 3, "There is no 'KEY' block."},
    {"key number 17", "Val {\n}\nKey {\n17:A()\n}", 8, 4, "':' is necessary"},
    {"key without colon", "Val {\n}\nKey {\n1 A()\n}", 8, 4, "':' is necessary"},
    {"comma entry before any key", "Val {\n}\nKey {\n,A()\n}", 8, 4, "':' is necessary"},
    {"name before any key", "Val {\n}\nKey {\nA:A()\n}", 8, 4, "':' is necessary"},
    {"257 entries on one key", "Val {\n}\nKey {\n0:A()" + Repeat(",A()", 256) + "\n}", 9, 4, "The variable doesn't exist."},
    {"key entry without paren", "Val {\n}\nKey {\n0:A\n}", 5, 5, "'(' is necessary."},
    {"unknown key setting", "Val {\n}\nKey {\n0:A(STP=1)\n}", 11, 4, "It is a key-word doesn't know."},
    {"no BODY block", "Val {\n}\nKey {\n}\nChip", 12, 5, "There is no 'BODY' block."},
    {"direction without colon", Wrap("Core() {\nN Chip()\n}\n"), 100, 7, "':' is necessary."},
    {"unknown chip type", Wrap("Core() {\nN:Wing()\n}\n"), 102, 7, "The chip-type is necessary."},
    {"two chips without braces", Wrap("Core() {\nN:Chip() N:Chip()\n}\n"), 102, 7, "The chip-type is necessary."},
    {"WEIGHT without direction", Wrap("Core() {\nWeight()\n}\n"), 100, 7, "':' is necessary."},
    {"end of file in the body", "Val {\n}\nKey {\n}\nBody {\nCore() {\n", 102, 7, "The chip-type is necessary."},
    {"type without paren", Wrap("Core() {\nN:Chip x\n}\n"), 103, 7, "'(' is necessary."},
    {"chip under a cowl", Wrap("Core() {\nN:Cowl() {\nN:Chip()\n}\n}\n"), 104, 8, "The caul cannot be connected with the caul."},
    {"attribute without equals", Wrap("Core() {\nN:Chip(angle 5)\n}\n"), 105, 7, "'=' is necessary."},
    {"string value", Wrap("Core() {\nN:Chip(angle=\"5\")\n}\n"), 106, 7, "The numerical value or the variable is necessary."},
    {"minus before a number", Wrap("Core() {\nN:Chip(angle=- 5)\n}\n"), 106, 7, "The numerical value or the variable is necessary."},
    {"unknown attribute", Wrap("Core() {\nN:Chip(size=5)\n}\n"), 107, 7, "It is a key-word doesn't know."},
    {"CORE with an angle", Wrap("Core(angle=10) {\n}\n"), 107, 6, "It is a key-word doesn't know."},
    {"brake on a panel", Wrap("Core() {\nN:Chip(brake=1)\n}\n"), 107, 7, "It is a key-word doesn't know."},
    {"13th child with an angle", Wrap("Core() {\n" + Repeat("N:Chip() {\n}\n", 12) + "N:Chip(angle=5) {\n}\n}\n"), 107, 31,
     "It is a key-word doesn't know."},
    {"13th wheel with a spring", Wrap("Core() {\n" + Repeat("N:Chip() {\n}\n", 12) + "N:Wheel(spring=2) {\n}\n}\n"), 107, 31,
     "It is a key-word doesn't know."},
    {"attribute without comma", Wrap("Core() {\nN:Chip(angle=1 power=2)\n}\n"), 108, 7, "')' is necessary."},
    {"first chip not a CORE", Wrap("N:Chip() {\n}\n"), 109, 6, "There is no 'CORE' chip."},
    {"empty body", "Val {\n}\nKey {\n}\nBody {\n}\n", 109, 6, "There is no 'CORE' chip."},
    {"body without chip list", "Val {\n}\nKey {\n}\nBody\nx\n", 109, 6, "There is no 'CORE' chip."},
    {"512 chips", Wrap("Core() {\n" + Repeat("N:Chip() {}\n", 511) + "}\n"), 110, 517, "There are a lot of chips."},
    {"513 chips", Wrap("Core() {\n" + Repeat("N:Chip() {}\n", 600) + "}\n"), 110, 517, "There are a lot of chips."},
    {"a wheel as chips 511 and 512", Wrap("Core() {\n" + Repeat("N:Chip() {}\n", 509) + "N:Wheel() {}\n}\n"), 110, 516,
     "There are a lot of chips."},
    {"deep nesting", Wrap("Core() {" + Repeat("N:Chip() {", 5000) + "\n"), 110, 6, "There are a lot of chips."},
    {"script too long", Wrap("Core() {\n}\n") + "Script {\n" + Repeat("A ", 40000) + "\n}\n", 13, 9, "The script is too long."},
    {"Lua too long", Wrap("Core() {\n}\n") + "Lua {\n" + Repeat("x = 1\n", 12000) + "}\n", 13, 9, "The script is too long."},
};

// The reader writes the global tables, so each test reloads the basic model rather than seeing the
// model the previous test left behind.
class ModelReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadModelFile(BasicModelPath().c_str(), false), kModelOk); }
};

// Each case is loaded twice, with the flag true and then false. Both loads must give the same code
// and line, and neither may change the summarized model.
TEST_F(ModelReaderTest, MalformedModelsLeaveTheLoadedModel) {
  const model_test::ModelSummary before = Summarize();
  ASSERT_GT(before.chips.size(), 10u);
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadModelText(c.text, true), c.code);
    EXPECT_EQ(g_ModelTables.line, c.line);
    EXPECT_EQ(LoadModelText(c.text, false), c.code);
    EXPECT_EQ(g_ModelTables.line, c.line);
    EXPECT_EQ(GetModelErrorText(c.code, g_ModelTables.line), Message(c.line, c.message));
    EXPECT_TRUE(Summarize() == before);
  }
}

// Both a missing path and a folder fail to open and leave the line at 0, so the message has no
// prefix. The last check shows that an unknown code, here 555, falls back to the syntax-error
// text.
TEST_F(ModelReaderTest, MissingFileHasNoLine) {
  const model_test::ModelSummary before = Summarize();
  EXPECT_EQ(LoadModelFile("/nonexistent/none.txt", true), kModelCannotOpen);
  EXPECT_EQ(g_ModelTables.line, 0);
  EXPECT_EQ(GetModelErrorText(kModelCannotOpen, g_ModelTables.line), "The file doesn't open it.     ");
  EXPECT_EQ(LoadModelFile(VANTOR_TEST_DATA_DIR, false), kModelCannotOpen);  // a folder
  EXPECT_TRUE(Summarize() == before);
  EXPECT_EQ(GetModelErrorText(555, 12), "Error at line 12.  Syntax error.     ");
}

// A file over the size bound gets its own message, not the one for a file that cannot be opened; a file
// of exactly the bound is read.
TEST_F(ModelReaderTest, FileOverTheSizeBoundSaysSo) {
  // The process id keeps test runs that happen in parallel from writing the same temporary file.
  const std::string path = ::testing::TempDir() + "vantor_large_model_" + std::to_string(getpid()) + ".txt";
  const std::string model = "Val {\n}\nKey {\n}\nBody {\nCore() {}\n}\n";
  // Spaces pad the file to exactly kMaxModelFileBytes. The padding comes after BODY's closing
  // brace, so the text still parses.
  std::string text = model + std::string(kMaxModelFileBytes - model.size(), ' ');
  std::ofstream(path, std::ios::binary) << text;
  const model_test::ModelSummary before = Summarize();
  EXPECT_EQ(LoadModelFile(path.c_str(), true), kModelOk);
  // Appending one byte makes the file one byte over the bound.
  std::ofstream(path, std::ios::binary | std::ios::app) << ' ';
  EXPECT_EQ(LoadModelFile(path.c_str(), false), kModelFileTooLarge);
  EXPECT_EQ(g_ModelTables.line, 0);
  EXPECT_EQ(GetModelErrorText(kModelFileTooLarge, g_ModelTables.line), "The file is too large.     ");
  // before was taken ahead of the successful load made with the flag true, so this check holds
  // only if neither that load nor the rejected one changed the summarized model.
  EXPECT_TRUE(Summarize() == before);
  std::remove(path.c_str());
}

TEST_F(ModelReaderTest, BasicBuildsTheCar) {
  ASSERT_EQ(g_ModelTables.chipCount, 18);  // core, seven panels, two rudders, four hubs and four wheels
  EXPECT_EQ(g_ModelTables.chips[0]->type, ChipType::kCore);
  EXPECT_EQ(g_ModelTables.variableCount, 3);
  int wheels = 0, hubs = 0, rudders = 0;
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    const Chip& c = *g_ModelTables.chips[i];
    // Each chip's index field matches its position in the chip table.
    EXPECT_EQ(c.index, i);
    if (c.type == ChipType::kWheel) {
      ++wheels;
      ASSERT_NE(c.parent, nullptr);
      EXPECT_EQ(c.parent->type, ChipType::kHub);
      EXPECT_EQ(c.ownSlot->kind, JointKind::kAxle);
      EXPECT_EQ(c.parent->ownSlot->angle, 90.0f);  // the wheel's ANGLE is its hub's
    }
    if (c.type == ChipType::kHub) ++hubs;
    if (c.type == ChipType::kRudder) {
      ++rudders;
      EXPECT_EQ(c.ownSlot->axis, kRudderAxis);
    }
    // Every chip after the first has chip 0 as its root, so the basic model is one tree.
    if (i > 0) {
      EXPECT_EQ(c.root, g_ModelTables.chips[0]);
    }
  }
  EXPECT_EQ(wheels, 4);
  EXPECT_EQ(hubs, 4);
  EXPECT_EQ(rudders, 2);
  const int steer = FindVariable(g_ModelTables, "STEER");
  const int engine = FindVariable(g_ModelTables, "ENGINE");
  ASSERT_GE(steer, 0);
  // STEER drives the two rudders and ENGINE drives four chips.
  EXPECT_EQ(g_ModelTables.variables[steer].bindingCount, 2);
  EXPECT_EQ(g_ModelTables.variables[engine].bindingCount, 4);
  // Up (key 0) drives, Left (key 2) steers.
  EXPECT_EQ(g_ModelTables.keys[0].entryCount, 1);
  EXPECT_EQ(g_ModelTables.keys[0].variableIndex[0], engine);
  EXPECT_EQ(g_ModelTables.keys[2].variableIndex[0], steer);
  // Keys drive the bound parameters, negated where the file says so.
  g_ModelTables.variables[engine].value = 500.0f;
  ApplyVariables(g_ModelTables);
  int plus = 0, minus = 0;
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    if (g_ModelTables.chips[i]->power == 500.0f) ++plus;
    if (g_ModelTables.chips[i]->power == -500.0f) ++minus;
  }
  EXPECT_EQ(plus, 2);
  EXPECT_EQ(minus, 2);
}

// The first block is headed VAR rather than Val and is still accepted. Setting names are matched
// in upper or lower case, and settings may be separated by commas or spaces.
TEST_F(ModelReaderTest, VariablesAndKeys) {
  const std::string text =
      "VAR {\n A(default=5, max=3)\n B(DEFAULT=5 MAX=3 MIN=4)\n C(min=-2 step=0.5 disp=0)\n D(default=x, max=7)\n}\n"
      "KEY {\n 0:A(step=1), B(step=-1)\n 1:NONE(step=2), C()\n 16:D(value=7, step=#10)\n}\n"
      "BODY {\n CORE() {}\n}\n";
  ASSERT_EQ(LoadModelText(text, false), kModelOk);
  ASSERT_EQ(g_ModelTables.variableCount, 4);
  // A's default of 5 is pulled down to its maximum of 3. B's 5 also meets a maximum of 3 but ends
  // at its minimum of 4, so the minimum wins when the bounds cross.
  EXPECT_EQ(g_ModelTables.variables[0].defaultValue, 3.0f);
  EXPECT_EQ(g_ModelTables.variables[1].defaultValue, 4.0f);
  EXPECT_EQ(g_ModelTables.variables[2].minimum, -2.0f);
  EXPECT_EQ(g_ModelTables.variables[2].defaultValue, 0.0f);
  EXPECT_EQ(g_ModelTables.variables[2].step, 0.5f);
  EXPECT_EQ(g_ModelTables.variables[2].display, 0);
  EXPECT_EQ(g_ModelTables.variables[3].defaultValue, 0.0f);  // a value that does not convert leaves the default
  EXPECT_EQ(g_ModelTables.variables[3].maximum, 7.0f);
  EXPECT_EQ(g_ModelTables.keys[0].entryCount, 2);
  EXPECT_EQ(g_ModelTables.keys[0].variableIndex[1], 1);
  EXPECT_EQ(g_ModelTables.keys[0].step[1], -1.0f);
  // NONE takes an entry slot but gives index -1, and C(), which has no step, gets a step of 0.
  EXPECT_EQ(g_ModelTables.keys[1].variableIndex[0], -1);
  EXPECT_EQ(g_ModelTables.keys[1].step[1], 0.0f);
  // "#10" is read as hexadecimal, giving 16. Key 16 is the highest that loads; 17 is refused among
  // the malformed cases.
  EXPECT_EQ(g_ModelTables.keys[16].step[0], 16.0f);
  for (int k = 2; k < 16; ++k) EXPECT_EQ(g_ModelTables.keys[k].entryCount, 0);
}

TEST_F(ModelReaderTest, ChipsAndAttributes) {
  const std::string text =
      "Val {\n X()\n}\nKey {\n}\nBody {\n"
      "Core() {\n"
      " Chip(color=#FF0000) {}\n"                          // 1: no direction joins as N
      " S:Chip(power=7, user1=3, user2=4, effect=2) {}\n"  // 2
      " S:Weight() {}\n"                                   // 3
      " N:Cowl() { N:Cowl() {} E:Wheel() {} }\n"           // 4, 5, hub 6, wheel 7
      " E:Core(color=1) { W:Trim(angle=-5) {} }\n"         // 8 starts a second tree, 9
      " W:Frame(option=1, name=FRAME1) {}\n"               // 10
      " S:TrimF() {}\n"                                    // 11
      " E:RudderF() {}\n"                                  // 12
      "}\n}\n";
  ASSERT_EQ(LoadModelText(text, false), kModelOk);
  ASSERT_EQ(g_ModelTables.chipCount, 13);
  // A chip written without a direction joins as N, with its parent anchor 0.3 along -z.
  EXPECT_EQ(g_ModelTables.chips[1]->direction, kDirectionN);
  EXPECT_EQ(g_ModelTables.chips[1]->ownSlot->anchorParent, Vector3(0.0f, 0.0f, -0.3f));
  // "#FF0000" is read as hexadecimal and stored as the float 16711680.
  EXPECT_EQ(g_ModelTables.chips[1]->color, 16711680.0f);
  EXPECT_EQ(g_ModelTables.chips[1]->pointsActive.count, 6);
  for (int k = 0; k < g_ModelTables.chips[1]->pointsActive.count; ++k) EXPECT_LE(g_ModelTables.chips[1]->pointsActive.points[k].z, 0.0f);
  EXPECT_EQ(g_ModelTables.chips[2]->power, 7.0f);
  // The value from the file is kept in filePower alongside the live power.
  EXPECT_EQ(g_ModelTables.chips[2]->filePower, 7.0f);
  EXPECT_EQ(g_ModelTables.chips[2]->user1, 3.0f);
  EXPECT_EQ(g_ModelTables.chips[2]->user2, 4.0f);
  EXPECT_EQ(g_ModelTables.chips[2]->effect, 2.0f);
  EXPECT_EQ(g_ModelTables.chips[3]->type, ChipType::kWeight);
  // A cowl joins with a fixed joint and has a density of 0.
  EXPECT_EQ(g_ModelTables.chips[4]->ownSlot->kind, JointKind::kFixed);
  EXPECT_EQ(g_ModelTables.chips[4]->density, 0.0f);
  EXPECT_EQ(g_ModelTables.chips[7]->type, ChipType::kWheel);
  EXPECT_EQ(g_ModelTables.chips[6]->parent, g_ModelTables.chips[4]);  // a wheel may hang on a cowl
  EXPECT_EQ(g_ModelTables.chips[8]->type, ChipType::kCore);
  // A CORE inside the tree starts a new one. It gets direction 0 and no parent, and its own
  // children take it as their root.
  EXPECT_EQ(g_ModelTables.chips[8]->direction, 0);
  EXPECT_EQ(g_ModelTables.chips[8]->parent, nullptr);
  EXPECT_EQ(g_ModelTables.chips[9]->root, g_ModelTables.chips[8]);
  EXPECT_EQ(g_ModelTables.chips[9]->ownSlot->angle, -5.0f);
  EXPECT_EQ(g_ModelTables.chips[9]->ownSlot->axis, DirectionOf(kDirectionW).trimAxis);
  // The framed trim and rudder hinge as their plain kinds do: S's trim axis, the rudder axis.
  EXPECT_EQ(g_ModelTables.chips[11]->ownSlot->kind, JointKind::kHinge);
  EXPECT_EQ(g_ModelTables.chips[11]->ownSlot->axis, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(g_ModelTables.chips[12]->ownSlot->axis, Vector3(0.0f, 1.0f, 0.0f));
  // A FRAME with option=1 becomes a ghost. Its NAME adds a hidden variable after X, at index 1,
  // marked chipName 1 with a default of 10.
  EXPECT_EQ(g_ModelTables.chips[10]->ghost, 1);
  EXPECT_STREQ(g_ModelTables.chips[10]->name, "FRAME1");
  const int nameVariable = FindVariable(g_ModelTables, "FRAME1");
  ASSERT_EQ(nameVariable, 1);
  EXPECT_EQ(g_ModelTables.variables[nameVariable].chipName, 1);
  EXPECT_EQ(g_ModelTables.variables[nameVariable].display, 0);
  EXPECT_EQ(g_ModelTables.variables[nameVariable].defaultValue, 10.0f);
}

TEST_F(ModelReaderTest, NegatedAndMissingVariables) {
  ASSERT_EQ(LoadModelText("Val {\n X()\n}\nKey {\n}\nBody {\n Core() {\n N:Chip(power=-X, angle=-Y, option=X) {}\n N:Wheel(option=Z, brake=X) {}\n }\n}\n", false),
            kModelOk);
  const ModelVariable& x = g_ModelTables.variables[0];
  ASSERT_EQ(x.bindingCount, 2);
  // "-X" binds X to chip 1's power with the negated flag set.
  EXPECT_EQ(x.bindings[0], ChipParameterRef(1, ChipParameter::Power));
  EXPECT_EQ(x.negated[0], 1);
  EXPECT_EQ(x.bindings[1], JointParameterRef(2, 0, ChipParameter::Brake));  // the axle in the hub's slot
  EXPECT_EQ(x.negated[1], 0);
  // Y names no variable, so "-Y" gives an angle of 0.
  EXPECT_EQ(g_ModelTables.chips[1]->ownSlot->angle, 0.0f);
  EXPECT_EQ(g_ModelTables.chips[1]->option, 0.0f);  // OPTION with a variable changes nothing
  // A name that no variable has is the number 0, so the wheel takes OPTION 0.
  EXPECT_EQ(g_ModelTables.chips[3]->restitution, 0.0f);
  EXPECT_EQ(g_ModelTables.chips[3]->friction, 1.0f);
}

// CORE takes 12 children. The 13th and its child form a separate tree, giving 1 + 12 + 2 = 15
// chips, and its child still joins it with ANGLE 3.
TEST_F(ModelReaderTest, ThirteenthChildIsATreeOfItsOwn) {
  ASSERT_EQ(LoadModelText(Wrap("Core() {\n" + Repeat("N:Chip() {}\n", 12) + "N:Chip(power=1) { N:Chip(angle=3) {} }\n}\n"), false),
            kModelOk);
  ASSERT_EQ(g_ModelTables.chipCount, 15);
  EXPECT_EQ(g_ModelTables.chips[0]->childCount, 12);
  EXPECT_EQ(g_ModelTables.chips[13]->parent, nullptr);
  EXPECT_EQ(g_ModelTables.chips[14]->parent, g_ModelTables.chips[13]);
  EXPECT_EQ(g_ModelTables.chips[14]->ownSlot->angle, 3.0f);
}

// SCRIPT text loses its newlines, keeps nested braces and stops at MODELEND. Text before the
// opening brace is skipped. LUA text keeps its lines, turns CR LF into LF and runs to its closing
// brace or to the end of the file. When both blocks appear, LUA is kept with kind 1.
TEST_F(ModelReaderTest, ScriptBlocks) {
  const std::string body = Wrap("Core() {}\n");
  struct Row {
    const char* name;
    std::string tail;
    std::string script;
    int kind;
  };
  const Row rows[] = {
      {"SCRIPT keeps inner braces", "Script {\nIF A>1 { A=1 }\n} trailing", " IF A>1 { A=1 } ", 0},
      {"SCRIPT text before the brace", "Script junk\n{X}", "X", 0},
      {"SCRIPT ends at MODELEND", "Script {\nA=1\nMODELEND more", " A=1 ", 0},
      {"SCRIPT then LUA", "Script {\nA=1\n}\nLua {\nx = 1\n}\n", "\nx = 1\n", 1},
      {"LUA ends before MODELEND", "Lua {\nx = {}\n}\nMODELEND\nLog 1.3\n}\n", "\nx = {}\n", 1},
      {"LUA without closing brace", "Lua {\nx = 1\n", "\nx = 1\n", 1},
      {"CR LF lines", "Lua {\r\nx = 1\r\n}\r\n", "\nx = 1\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(LoadModelText(body + row.tail, false), kModelOk);
    EXPECT_EQ(g_ModelTables.scriptText, row.script);
    EXPECT_EQ(g_ModelTables.scriptKind, row.kind);
  }
  ASSERT_EQ(LoadModelText(body, false), kModelOk);
  // A later build with no script block clears the text left by the previous one.
  EXPECT_EQ(g_ModelTables.scriptText, "");  // made anew by every build
}

TEST_F(ModelReaderTest, SampleScriptModels) {
  // In the sample SCRIPT model, the "//" comments and every newline are gone from the stored text.
  ASSERT_EQ(LoadModelFile(DataPath("models/script.txt").c_str(), false), kModelOk);
  EXPECT_EQ(g_ModelTables.scriptKind, kModelScriptKindScript);
  EXPECT_NE(g_ModelTables.scriptText.find("IF DRIVE > LIMIT {"), std::string::npos);
  EXPECT_EQ(g_ModelTables.scriptText.find("//"), std::string::npos);
  EXPECT_EQ(g_ModelTables.scriptText.find('\n'), std::string::npos);
  ASSERT_EQ(LoadModelFile(DataPath("models/lua.txt").c_str(), false), kModelOk);
  EXPECT_EQ(g_ModelTables.scriptKind, kModelScriptKindLua);
  EXPECT_NE(g_ModelTables.scriptText.find("function OnFrame()"), std::string::npos);
  EXPECT_EQ(g_ModelTables.scriptText.back(), '\n');  // cut at the block's closing brace
  ASSERT_EQ(LoadModelFile(DataPath("models/plane.txt").c_str(), false), kModelOk);
  // Marks each chip type that occurs in the plane model, indexed by the type's number.
  bool seen[64] = {};
  for (int i = 0; i < g_ModelTables.chipCount; ++i) seen[static_cast<int>(g_ModelTables.chips[i]->type)] = true;
  for (ChipType t : {ChipType::kJet, ChipType::kTrim, ChipType::kCowl, ChipType::kFrame, ChipType::kArm, ChipType::kWeight})
    EXPECT_TRUE(seen[static_cast<int>(t)]) << static_cast<int>(t);
}

// The Lua host is reached through the host a build is given: the old state is closed by a build, a block
// that does not run leaves the model without script text, and a failed load touches neither.
class RecordingLuaHost final : public ModelLuaHost {
 public:
  // Counts the calls to Close, so a test can tell which loads closed the old state.
  void Close() override { ++closes; }
  // Records the source a build hands over and returns whatever createResult holds, so a test can
  // make the create step fail.
  bool Create(const std::string& source) override {
    created = source;
    return createResult;
  }

  int closes = 0;
  std::string created;
  bool createResult = true;
};

TEST_F(ModelReaderTest, LuaHost) {
  RecordingLuaHost host;
  const std::string model = Wrap("Core() {}\n") + "Lua {\nfunction OnFrame() end\n}\n";
  // The first build closes the host once and creates it from the LUA block's text, which is also
  // what the model stores.
  ASSERT_EQ(LoadModelText(model, false, host), kModelOk);
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(host.created, "\nfunction OnFrame() end\n");
  EXPECT_EQ(g_ModelTables.scriptText, host.created);
  host.createResult = false;
  // When the create step fails the load still succeeds, but the model keeps no script text and
  // keeps the Lua kind.
  ASSERT_EQ(LoadModelText(model, false, host), kModelOk);
  EXPECT_EQ(g_ModelTables.scriptText, "");
  EXPECT_EQ(g_ModelTables.scriptKind, kModelScriptKindLua);
  EXPECT_EQ(LoadModelText(model + "", true, host), kModelOk);
  EXPECT_EQ(LoadModelText("Val {", false, host), kModelBraceCloseMissing);
  // The load made with the flag true and the rejected "Val {" add no close, so the count stays at
  // the two from the builds made with the flag false.
  EXPECT_EQ(host.closes, 2);
}

// Numbers read the same whatever the C locale says about the decimal point.
TEST_F(ModelReaderTest, CommaDecimalLocale) {
  if (!UseCommaDecimalLocale()) GTEST_SKIP() << "no comma-decimal locale";
  RestoreCLocale restore;
  char probe[16];
  // The probe shows that printf now writes a comma. Under this locale, conversions that follow the
  // locale, such as strtod, would stop at the '.', so the exact values below show the reader does
  // not depend on it.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");
  const int code = LoadModelText("Val {\nA(default=0.25, max=1.5)\n}\nKey {\n0:A(step=0.125)\n}\nBody {\nCore() {\nN:Chip(angle=12.5) {}\n}\n}\n", false);
  ASSERT_EQ(code, kModelOk);
  EXPECT_EQ(g_ModelTables.variables[0].defaultValue, 0.25f);
  EXPECT_EQ(g_ModelTables.variables[0].maximum, 1.5f);
  EXPECT_EQ(g_ModelTables.keys[0].step[0], 0.125f);
  EXPECT_EQ(g_ModelTables.chips[1]->ownSlot->angle, 12.5f);
}

}  // namespace
