/*
 * Checks the SCRIPT block interpreter RunScriptText against a small built-in table of its own. The
 * tests cover precedence, number and hex reading, labels and GOTO, IF skipping, built-in calls,
 * PRINT output, error codes with their texts and positions, and the limits on symbols, statements,
 * work, nesting depth and text length. Each run gets a fresh ScriptBlockRun wired to its own
 * ScriptTextLines. Symbols are read back from the run and lines from the text lines, while model
 * variables live in g_ModelTables and the script reaches them by name.
 */
#include "script/block/script_block_interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/model_reader.h"
#include "model/model_variables.h"
#include "tests/support/counts_decide.h"

namespace {

// _COUNT increments this counter and SetUp resets it, so a test sees only the calls made by its
// own run.
int g_Calls = 0;  // calls of the counting built-in
double One() { return 1.0; }
double Count() { return ++g_Calls; }
double Negate(double x) { return -x; }
double Add(double a, double b) { return a + b; }
double Sum3(double a, double b, double c) { return a + b + c; }

// A small table in the global table's shape: names searched up to "???", which hides what follows.
const ScriptBuiltin kTable[] = {
    {"_ONE", One, nullptr, nullptr, nullptr, 0},
    {"_COUNT", Count, nullptr, nullptr, nullptr, 0},
    {"_NEG", nullptr, Negate, nullptr, nullptr, 1},
    {"_ADD", nullptr, nullptr, Add, nullptr, 2},
    {"_SUM3", nullptr, nullptr, nullptr, Sum3, 3},
    {"???", nullptr, nullptr, nullptr, nullptr, 0},
    {"_HIDDEN", One, nullptr, nullptr, nullptr, 0},
};

// A name the run must not have made.
const double kAbsent = std::nan("");

// One row of the program table. kAbsent in symbols marks a name the run must not create.
struct Case {
  const char* name;
  std::string text;
  int error;
  std::vector<std::pair<const char*, double>> symbols;  // expected values after the run
  std::vector<std::pair<int, const char*>> lines;       // expected PRINT lines
};

class ScriptBlockTest : public ::testing::Test {
 protected:
  // Tests call it again to start over with empty model tables and a new run.
  void SetUp() override {
    // Clearing the model tables removes the model variables, which the script would otherwise find
    // by name.
    g_ModelTables.Reset();
    g_Calls = 0;
    // A new run starts with no symbols, so script names never carry over from the case before.
    run_ = std::make_unique<ScriptBlockRun>();
    lines_ = std::make_unique<ScriptTextLines>();
    // run_ only points at the lines; lines_ owns them and is kept alive beside it.
    run_->lines = lines_.get();
  }

  static int AddVariable(const char* name, float minimum, float maximum, float value = 0.0f) {
    // Takes the slot at variableCount and returns its index, so the first call gives 0. The slot
    // is reset before its fields are set.
    ModelVariable& v = g_ModelTables.variables[static_cast<std::size_t>(g_ModelTables.variableCount)];
    v = ModelVariable{};
    v.SetName(name);
    v.minimum = minimum;
    v.maximum = maximum;
    v.value = value;
    return g_ModelTables.variableCount++;
  }

  int Run(const std::string& text) { return RunScriptText(*run_, text, kTable); }

  // The value of a symbol after the run; NaN when the run made no such symbol.
  double Symbol(std::string_view name) const {
    // Linear search that returns the first symbol with the name.
    for (const ScriptSymbol& s : run_->symbols)
      if (s.Name() == name) return s.value;
    return std::nan("");
  }
  std::string Line(int i) const { return std::string(lines_->Line(i)); }

  std::unique_ptr<ScriptBlockRun> run_;
  std::unique_ptr<ScriptTextLines> lines_;
};

TEST_F(ScriptBlockTest, ProgramTable) {
  // Comparisons give 1 or 0 and chain from the left. 1 < 2 = 1 is 1 = 1, giving 1, and 3 > 2 > 1
  // is 1 > 1, giving 0. 5 / 0 returns error 1, leaves the term 0 and stops before Y. An unknown
  // name reads 0 and then exists.
  const Case cases[] = {
      {"precedence", "X = 3 + 4 * 2", 0, {{"X", 11}}, {}},
      {"negation binds to the factor", "X = -2 * 3 : Y = 2 - -3", 0, {{"X", -6}, {"Y", 5}}, {}},
      {"comparisons chain left to right", "X = 1 < 2 = 1 : Y = 3 > 2 > 1", 0, {{"X", 1}, {"Y", 0}}, {}},
      {"two-character comparisons", "A = 2 <= 2 : B = 2 >= 3 : C = 1 <> 2 : D = 2 == 2", 0,
       {{"A", 1}, {"B", 0}, {"C", 1}, {"D", 1}}, {}},
      {"and, or below comparisons", "X = 1 < 2 & 0 | 1 : Y = 0 & 1", 0, {{"X", 1}, {"Y", 0}}, {}},
      {"parentheses", "X = (1 + 2) * 3", 0, {{"X", 9}}, {}},
      {"hex literals", "X = #FF : Y = #ff00 : Z = #FFFFFFFF", 0,
       {{"X", 255}, {"Y", 65280}, {"Z", 4294967295.0}}, {}},
      {"hex without digits reads 0", "X = # + 1", 0, {{"X", 1}}, {}},
      {"more than eight hex digits keep the low 32 bits", "X = #123456789", 0, {{"X", 0x23456789}}, {}},
      {"a second point ends a number", "X = 1.2.3", 0, {{"X", 1.2}}, {}},
      {"a point alone is no number", "X = .5", 4, {{"X", 0}}, {}},
      {"names are case-blind", "abc = 4 : Y = ABC", 0, {{"ABC", 4}, {"Y", 4}}, {}},
      {"an unknown name reads 0 and then exists", "Y = Q + 1", 0, {{"Y", 1}, {"Q", 0}}, {}},
      {"division by zero stops with the term 0", "X = 5 / 0 : Y = 1", 1, {{"X", 0}}, {}},
      {"missing close parenthesis", "X = (1 + 2", 3, {{"X", 3}}, {}},
      {"expression syntax", "X = * 2", 4, {}, {}},
      {"missing equals sign", "X 5", 7, {}, {}},
      {"a stray token", "X = 1 ) Y = 2", 7, {{"X", 1}}, {}},
      {"unknown label", "GOTO NOWHERE", 5, {}, {}},
      {"GOTO needs a name", "GOTO 5", 7, {}, {}},
      {"GOTO loop counts", "I = 0 LABEL TOP I = I + 1 IF I < 5 { GOTO TOP } Y = I", 0, {{"I", 5}, {"Y", 5}}, {}},
      {"a later label of the same name wins",
       "GOTO L : X = 1 LABEL L Y = 1 END LABEL L Z = 1", 0, {{"X", kAbsent}, {"Y", kAbsent}, {"Z", 1}}, {}},
      {"label pass error runs the first statement only", "X = 1 : Y = 2 LABEL 5", 7, {{"X", 1}}, {}},
      {"END stops the run", "X = 1 END X = 2", 0, {{"X", 1}}, {}},
      {"IF taken", "IF 1 { X = 1 } Y = 2", 0, {{"X", 1}, {"Y", 2}}, {}},
      {"IF not taken skips to its brace", "IF 0 { X = 1 } Y = 2", 0, {{"Y", 2}}, {}},
      {"IF blocks do not nest when skipped", "IF 0 { IF 1 { X = 1 } Y = 2 } Z = 3", 0,
       {{"Y", 2}, {"Z", 3}}, {}},
      {"IF without brace", "IF 1 X = 1", 7, {}, {}},
      {"IF takes a string whose text is a brace", "IF 1 \"{\" X = 1 } Y = 2", 0, {{"X", 1}, {"Y", 2}}, {}},
      {"IF tests the expression before a string brace", "A = 2 IF A \"{\" X = 1 } IF (A) \"{\" Y = 1 }", 0,
       {{"X", 1}, {"Y", 1}}, {}},
      {"IF with a string brace skips too", "IF 0 \"{\" X = 1 } Y = 2", 0, {{"X", kAbsent}, {"Y", 2}}, {}},
      {"IF with another string", "IF 1 \"(\" X = 1", 7, {{"X", kAbsent}}, {}},
      {"IF skipping to the end", "IF 0 { X = 1", 0, {}, {}},
      {"built-in call in an expression", "X = _ADD(2, 3) * _NEG(4)", 0, {{"X", -20}}, {}},
      {"empty parentheses call with zeros", "X = _SUM3() + _ADD()", 0, {{"X", 0}}, {}},
      {"a zero-argument built-in without parentheses reads 0", "X = _ONE + 2", 0, {{"X", 2}}, {}},
      {"a built-in with arguments needs parentheses", "X = _NEG 4", 2, {}, {}},
      {"too few arguments", "X = _ADD(1)", 8, {}, {}},
      {"extra arguments are evaluated and ignored", "X = _ADD(1, 2, 3, 4, Y = 5)", 0, {{"X", 3}, {"Y", 0}}, {}},
      {"arguments without close", "X = _ADD(1, 2 3)", 3, {}, {}},
      {"call statement takes the next token", "_ADD(1, 2) : X = 1", 0, {{"X", 1}}, {}},
      {"two calls back to back", "_ADD(1, 2) _ADD(3, 4) X = 1", 7, {}, {}},
      {"names after the end entry are unknown", "X = _HIDDEN + 1", 0, {{"X", 1}, {"_HIDDEN", 0}}, {}},
      {"PRINT strings and values", "A = 1.234 PRINT 3, \"V=\", A, \" ok\"", 0, {}, {{3, "V=1.23 ok"}}},
      {"PRINT keeps the case of strings", "PRINT 0, \"MiXeD\"", 0, {}, {{0, "MiXeD"}}},
      {"PRINT line out of range is dropped", "PRINT 30, \"x\" PRINT -1, \"y\" PRINT 24.9, 7", 0, {},
       {{24, "7.00"}}},
      {"PRINT needs a comma", "PRINT 3 \"x\"", 8, {}, {}},
      {"OUT is PRINT", "OUT 1, -2.5", 0, {}, {{1, "-2.50"}}},
      {"PRINT of large values", "PRINT 2, 1000000 * 1000000, \" \", 0 - 0.005", 0, {},
       {{2, "1000000000000.00 -0.01"}}},
      {"an unterminated string ends at the text's end", "PRINT 4, \"abc", 0, {}, {{4, "abc"}}},
      {"a lone string is no statement", "\"x\"", 7, {}, {}},
      {"the token after an expression leaves its value", "X = 5 \"a\"", 7, {{"X", 5}}, {}},
      {"a number after a call leaves the call's value", "X = _ADD(1, 2) 7", 7, {{"X", 3}}, {}},
      {"a NUL ends the text, inside a string too", std::string("PRINT 1, \"ab\0cd\" X = 1", 22), 0, {{"X", kAbsent}},
       {{1, "ab"}}},
      {"a byte above 127 is no statement", "X = 1 \xE9", 7, {{"X", 1}}, {}},
      {"control characters read as blanks", "X\t=\r1", 0, {{"X", 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp is called again for each case, so symbols, g_Calls and lines start empty.
    SetUp();
    EXPECT_EQ(Run(c.text), c.error);
    for (const auto& [name, value] : c.symbols) {
      // A NaN expectation means the symbol must be absent. NaN never compares equal, so it needs
      // its own check.
      if (std::isnan(value)) {
        EXPECT_TRUE(std::isnan(Symbol(name))) << name;
      } else {
        EXPECT_DOUBLE_EQ(Symbol(name), value) << name;
      }
    }
    for (const auto& [index, text] : c.lines) EXPECT_EQ(Line(index), text) << index;
  }
}

// The position is the text offset where the error was found. For example, 9 in "X = 5 / 0 : Y = 1"
// lies just past the divisor at offset 8, and 6 in "X = (1" is the end of the text.
TEST_F(ScriptBlockTest, ErrorTextsAndPositions) {
  const struct {
    const char* text;
    int code;
    const char* message;
    int pos;
  } cases[] = {
      {"X = 5 / 0 : Y = 1", 1, "Cant divide by 0", 9},  // after the divisor was read
      {"X = _NEG 4", 2, "missing '('", 8},
      {"X = (1", 3, "missing ')'", 6},
      {"X = )", 4, "Expression syntax ScriptError", 3},
      {"GOTO NOPE", 5, "Label not found", 4},
      {"X = 1 : 5", 7, "Syntax ScriptError", 7},
      {"PRINT 1 2", 8, "Non ','", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    EXPECT_EQ(Run(c.text), c.code);
    // The error text is a terminated character array, read through data().
    EXPECT_STREQ(run_->error.text.data(), c.message);
    EXPECT_EQ(run_->error.pos, c.pos);
  }
}

TEST_F(ScriptBlockTest, FirstErrorWins) {
  // The division by zero is met before the missing ')', and the code and text stay those of the
  // division.
  EXPECT_EQ(Run("X = (5 / 0"), 1);
  EXPECT_STREQ(run_->error.text.data(), "Cant divide by 0");
}

TEST_F(ScriptBlockTest, ModelVariablesClampButSymbolsKeepTheValue) {
  const int a = AddVariable("A", -10.0f, 10.0f, 3.0f);
  AddVariable("speed", 0.0f, kNoMaximum, 7.0f);
  // B = 3 + 7 = 10. A = 20 is stored in the variable as its maximum, 10, and marks it changed.
  EXPECT_EQ(Run("B = A + SPEED : A = 20 : C = A"), 0);
  EXPECT_DOUBLE_EQ(Symbol("B"), 10.0);
  EXPECT_EQ(g_ModelTables.variables[a].value, 10.0f);
  EXPECT_EQ(g_ModelTables.variables[a].changed, 1);
  // C reads 20 because the script symbol keeps the assigned value while the variable holds 10.
  EXPECT_DOUBLE_EQ(Symbol("C"), 20.0);
  // Script variables never survive into the next run; model variables carry the stored value.
  EXPECT_EQ(Run("D = C + A"), 0);
  // C is a new name in this run and reads 0, and A reads its stored 10, so D is 10.
  EXPECT_DOUBLE_EQ(Symbol("D"), 10.0);
  // A value beyond the float range reaches the variable as an infinity, then clamped.
  EXPECT_EQ(Run("A = -1000000000000000000000000000000000000000000000"), 0);
  // -1e45 is beyond the float range, becomes minus infinity and is clamped to the minimum, -10.
  EXPECT_EQ(g_ModelTables.variables[a].value, -10.0f);
}

TEST_F(ScriptBlockTest, FullSymbolTable) {
  // 250 variables leave room for six script names, A to F.
  for (int i = 0; i < 250; ++i) AddVariable(("V" + std::to_string(i)).c_str(), -1e9f, 1e9f);
  // 250 variables + 6 script names fill the table; the seventh new name is refused.
  EXPECT_EQ(Run("A = 1 : B = 2 : C = 3 : D = 4 : E = 5 : F = 6 : G = 7 : H = 8"), 6);
  EXPECT_STREQ(run_->error.text.data(), "Variable or Label memory ScriptError( G ))");
  EXPECT_DOUBLE_EQ(Symbol("F"), 6.0);
  EXPECT_TRUE(std::isnan(Symbol("G")));
  SetUp();
  for (int i = 0; i < 256; ++i) AddVariable(("V" + std::to_string(i)).c_str(), -1e9f, 1e9f);
  // A new name read in an expression gives 0 and the error; a known one still reads.
  EXPECT_EQ(Run("V1 = V2 + 1 : V3 = NEWNAME + 4"), 6);
  EXPECT_EQ(g_ModelTables.variables[1].value, 1.0f);
  EXPECT_EQ(g_ModelTables.variables[3].value, 4.0f);
  // A full table refuses a label too: the label pass ends at once.
  SetUp();
  for (int i = 0; i < 256; ++i) AddVariable(("V" + std::to_string(i)).c_str(), -1e9f, 1e9f);
  // The full table stops the label pass at LABEL L, and then only the first statement runs: V0 is
  // set and V1 is not.
  EXPECT_EQ(Run("V0 = 1 LABEL L V1 = 1"), 6);
  EXPECT_EQ(g_ModelTables.variables[0].value, 1.0f);
  EXPECT_EQ(g_ModelTables.variables[1].value, 0.0f);
}

TEST_F(ScriptBlockTest, EndlessLoopStopsAtTheBudget) {
  const CountsDecide countsDecide;
  // Every pass adds one to X and jumps back, so only the statement budget ends the run.
  EXPECT_EQ(Run("LABEL L X = X + 1 GOTO L"), kScriptStatementLimit);
  EXPECT_STREQ(run_->error.text.data(), "Statement limit ScriptError");
  // The count includes the one statement that went past the budget.
  EXPECT_EQ(run_->statements, kScriptStatementBudget + 1);
  // The budget is per run: the next run starts afresh.
  EXPECT_EQ(Run("X = 1"), 0);
}

TEST_F(ScriptBlockTest, WorkWithinStatementsStopsAtTheWorkBudget) {
  const CountsDecide countsDecide;
  // Few statements, each of much work: a line of 30,000 terms run again and again, a long name looked
  // up among 200 others, a false IF skipping a long block, built-in calls with many arguments.
  std::string terms = "LABEL L X = 1";
  // One expression of 30,000 terms, evaluated again on each GOTO.
  for (int i = 1; i < 30000; ++i) terms += "+1";
  std::string names;
  const std::string stem(198, 'N');
  // 200 names of 200 characters share a 198-character stem and differ only in their last two
  // letters, so every lookup compares long prefixes. "HR" is index 7 * 26 + 17 = 199, the last
  // name made.
  for (int i = 0; i < 200; ++i) names += stem + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26) + "=1 ";
  const std::string last = stem + "HR";
  names += "LABEL L Y = " + last + "+" + last + " GOTO L";
  std::string skipped = "LABEL L IF 0 {";
  // A false IF skips 3,000 statements on each pass.
  for (int i = 0; i < 3000; ++i) skipped += " X = 1";
  skipped += " } GOTO L";
  std::string calls = "LABEL L X = _ADD(1";
  // 3,000 extra arguments, each evaluated and then ignored.
  for (int i = 0; i < 3000; ++i) calls += ", _ONE()";
  calls += ") GOTO L";
  for (const std::string& text : {terms + " GOTO L", names, skipped, calls}) {
    SCOPED_TRACE(text.substr(0, 60));
    SetUp();
    EXPECT_EQ(Run(text), kScriptWorkLimit);
    EXPECT_STREQ(run_->error.text.data(), "Work limit ScriptError");
    // Fewer statements than the statement budget ran, so the work limit is what stopped the run.
    EXPECT_LT(run_->statements, kScriptStatementBudget);
    // Counted in steps, not time: the same run stops after the same work, at the same place.
    const int pos = run_->error.pos;
    const std::int64_t work = run_->work;
    EXPECT_EQ(Run(text), kScriptWorkLimit);
    EXPECT_EQ(run_->error.pos, pos);
    // A second run of the same text must stop at the same position with the same work count.
    EXPECT_EQ(run_->work, work);
  }
  // One pass over the long line is well within the budget and gives its sum.
  SetUp();
  EXPECT_EQ(Run(terms), 0);
  EXPECT_DOUBLE_EQ(Symbol("X"), 30000.0);
  // One pass uses less than a twentieth of the work budget.
  EXPECT_LT(run_->work, kScriptWorkBudget / 20);
}

TEST_F(ScriptBlockTest, DeepNestingStopsWithAnError) {
  // 5,000 parentheses or 5,000 unary minuses nest too deep, while 50 parentheses evaluate
  // normally.
  EXPECT_EQ(Run("X = " + std::string(5000, '(') + "1"), kScriptTooDeep);
  EXPECT_EQ(Run("X = " + std::string(5000, '-') + "1"), kScriptTooDeep);
  EXPECT_EQ(Run("X = " + std::string(50, '(') + "2" + std::string(50, ')')), 0);
  EXPECT_DOUBLE_EQ(Symbol("X"), 2.0);
}

TEST_F(ScriptBlockTest, LongTextsAreCut) {
  // Identifiers keep 254 characters; a PRINT line keeps 255.
  const std::string name(300, 'N');
  // The 300-character name is cut to 254 characters, so it is the same symbol as the 254-character
  // name read into Y.
  EXPECT_EQ(Run(name + " = 2 : Y = " + std::string(254, 'N')), 0);
  EXPECT_DOUBLE_EQ(Symbol("Y"), 2.0);
  std::string print = "PRINT 0";
  for (int i = 0; i < 40; ++i) print += ", \"0123456789\"";
  EXPECT_EQ(Run(print), 0);
  // 40 strings of 10 characters make 400 characters, cut to kScriptLineLength.
  EXPECT_EQ(Line(0).size(), static_cast<std::size_t>(kScriptLineLength));
  // The memory error quotes a long name only as far as the error text holds.
  SetUp();
  for (int i = 0; i < 256; ++i) AddVariable(("V" + std::to_string(i)).c_str(), -1e9f, 1e9f);
  EXPECT_EQ(Run(name + " = 1"), 6);
  // The quoted name is cut so that the whole error text fills kScriptErrorTextLength.
  EXPECT_EQ(std::string(run_->error.text.data()).size(), static_cast<std::size_t>(kScriptErrorTextLength));
}

TEST_F(ScriptBlockTest, NoArgumentBuiltinWithoutParenthesesIsNotCalled) {
  // _COUNT without parentheses reads 0 and is not called. The two calls give 1 and 2, so X is 3
  // and g_Calls is 2.
  EXPECT_EQ(Run("X = _COUNT + _COUNT() + _COUNT()"), 0);
  EXPECT_EQ(g_Calls, 2);
  EXPECT_DOUBLE_EQ(Symbol("X"), 3.0);
}

TEST_F(ScriptBlockTest, RunsTheScriptOfAModelFile) {
  const char* model =
      "Val {\n DRIVE(default=0, min=-2000, max=2000)\n LIMIT(default=1500)\n}\n"
      "Key {\n}\nBody {\n Core() {\n }\n}\n"
      "Script {\n // a comment\n DRIVE = 3000\n IF DRIVE > LIMIT {\n  DRIVE = LIMIT\n }\n"
      " PRINT 0, \"drive \", DRIVE\n LABEL done\n}\n";
  ASSERT_EQ(LoadModelText(model, false), kModelOk);
  ASSERT_EQ(g_ModelTables.scriptKind, kModelScriptKindScript);
  // Resetting to defaults sets DRIVE to 0 and LIMIT to 1500 before the run.
  ResetVariablesToDefaults(g_ModelTables);
  EXPECT_EQ(Run(g_ModelTables.scriptText), 0);
  // 3000 exceeds LIMIT whether the clamped 2000 or the assigned 3000 is read, so DRIVE = LIMIT
  // stores 1500.
  EXPECT_EQ(g_ModelTables.variables[0].value, 1500.0f);
  EXPECT_EQ(Line(0), "drive 1500.00");
}

}  // namespace
