/*
 * Checks the SCRIPT block's built-in table, and runs of model scripts through RunModelScript over
 * the shared fixture model. The table test fixes the table's size, its first and end entries, the
 * count of built-ins for each arity, that each entry holds exactly one function and that lookup by
 * name finds each entry's own index. The run tests set model tables and recording services, run a
 * text, then read PRINT lines from g_Script's text lines, the recorded draw calls and g_Script's
 * shared error.
 */
#include "script/block/script_block_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtin_fixture.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"
#include "tests/support/counts_decide.h"

namespace {

TEST(ScriptBuiltinTable, OrderArityAndEnd) {
  const auto table = ScriptBuiltins();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kScriptBuiltinCount + 1));
  EXPECT_STREQ(table[0].name, "_MX");
  EXPECT_STREQ(table[9].name, "_STICKS");
  EXPECT_STREQ(table[120].name, "_T");
  EXPECT_STREQ(table[121].name, "???");
  int byArity[4] = {};
  for (std::size_t i = 0; i < kScriptBuiltinCount; ++i) {
    const ScriptBuiltin& b = table[i];
    SCOPED_TRACE(b.name);
    ASSERT_GE(b.arity, 0);
    ASSERT_LE(b.arity, 3);
    ++byArity[b.arity];
    // Exactly one function: the slot of its arity, or a shared twin.
    const void* slots[] = {reinterpret_cast<const void*>(b.noArgs), reinterpret_cast<const void*>(b.oneArg),
                           reinterpret_cast<const void*>(b.twoArgs), reinterpret_cast<const void*>(b.threeArgs)};
    // A shared twin counts as the entry's one function; with it, no arity slot may be set.
    int set = b.shared != nullptr;
    for (int a = 0; a < 4; ++a) {
      set += slots[a] != nullptr;
      if (slots[a]) {
        EXPECT_EQ(a, b.arity);
      }
    }
    EXPECT_EQ(set, 1);
    // Lookup returns the first match, so finding index i also proves that no earlier entry has the
    // same name.
    EXPECT_EQ(ScriptFindBuiltin(table, b.name), static_cast<int>(i));
  }
  // 15 + 88 + 13 + 5 = 121, which matches kScriptBuiltinCount with the end entry at index 121.
  EXPECT_EQ(byArity[0], 15);
  EXPECT_EQ(byArity[1], 88);
  EXPECT_EQ(byArity[2], 13);
  EXPECT_EQ(byArity[3], 5);
  // The SCRIPT block has no out, _USER1 or _USER2.
  for (const char* absent : {"OUT", "_USER1", "_USER2", "_SET", "???"}) EXPECT_EQ(ScriptFindBuiltin(table, absent), -1);
}

// The SCRIPT block run as the frame drawing runs it, over the shared fixture model.
class ModelScriptTest : public BuiltinTest {
 protected:
  int Run(const std::string& text) {
    g_ModelTables.scriptText = text;
    // RunModelScript reads g_ModelTables.scriptText, so the text must be stored there before the
    // run.
    return RunModelScript(services);
  }
  std::string Line(int k) const { return std::string(g_Script.scriptTextLines.Line(k)); }
};

TEST_F(ModelScriptTest, TwinsTakeTheScriptDialect) {
  g_ModelTables.keys[0].down = 1;
  services.ccd[3 * 64 + 5] = 77;  // column 3, row 5
  services.input.ctrlHeld = 1;
  services.input.mouseX = 123;
  g_ModelTables.chips[kPanel]->velocity = Vector3(3.0f, 0.0f, 4.0f);
  ASSERT_EQ(Run("PRINT 0, _KEY(-0.5), \" \", _KEY(0.5), \" \", _CCD(3, 5), \" \", _TOP(2), \" \", _MX() "
                "PRINT 1, _SETTICKS(2.5), \" \", _TICKS(), \" \", _ZOOM(30.5), \" \", _RND(7) <= 1, \" \", _VEL(1) "
                "PRINT 2, _ROUND(-2.5), \" \", _INT(-2.7), \" \", _SGN(0), \" \", _ATAN2(1, 0), \" \", _PI()"),
            0)
      << g_Script.scriptError.Text();
  // _KEY(-0.5) reads 0 while _KEY(0.5) reads key 0 as down, so the index is checked before it is
  // truncated. _CCD(3, 5) reads services.ccd[3 * 64 + 5].
  EXPECT_EQ(Line(0), "0.00 1.00 77.00 0.00 123.00");
  // _SETTICKS(2.5) returns 2.5 but stores 2, which _TICKS reads back. _VEL(1) is the length of the
  // velocity (3, 0, 4), which is 5.
  EXPECT_EQ(Line(1), "2.50 2.00 30.50 1.00 5.00");
  // _ROUND(-2.5) goes away from zero to -3, _INT(-2.7) toward zero to -2, and _ATAN2(1, 0) gives
  // pi/2.
  EXPECT_EQ(Line(2), "-3.00 -2.00 0.00 1.57 3.14");
  EXPECT_EQ(g_ModelTables.ticks, 2);
}

TEST_F(ModelScriptTest, RelativeAnglesAreTheTransposeOfTheLuaOnes) {
  Pose(kPanel, Matrix4::Identity().RotateX(0.5f));
  Pose(kCore, Matrix4::Identity());
  ASSERT_EQ(Run("A = _RX(1, 0)"), 0);
  // The Lua dialect's _RX value is pasted in as a number. A sum of 0 with a non-zero Lua value
  // shows that the SCRIPT angle is its negative, which is what the transposed x rotation gives.
  g_ModelTables.scriptText = "PRINT 0, _RX(1, 0) + " + FormatScriptNumber(Lua("_RX", {1, 0}));
  ASSERT_EQ(RunModelScript(services), 0);
  EXPECT_EQ(Line(0), "0.00");
  EXPECT_NE(Lua("_RX", {1, 0}), 0.0);
}

TEST_F(ModelScriptTest, LinesDrawWithTheScriptPenWithoutACameraUpdate) {
  services.cameraDirty = true;
  g_Script.scriptPen.color = 0x123456;
  g_Script.scriptPen.position3D = Vector3(9.0f, 9.0f, 9.0f);
  ASSERT_EQ(Run("_SETCOLOR(#FF0000) : _LINE3D(1, 2, 3) : _MOVE2D(0.5, 0.5) : _LINE2D(0, 0) :"), 0);
  ASSERT_EQ(services.calls.size(), 2u);
  EXPECT_EQ(services.calls[0], "DrawLine3D (0,0,0) (1,2,3) FF0000");  // the run started the pen afresh
  EXPECT_EQ(services.calls[1], "DrawLine2D 0.5,0.5 0,0 FF0000");
  // Drawing lines leaves cameraDirty as it was.
  EXPECT_TRUE(services.cameraDirty);
  // The next run starts with a white pen at the origin again; the 2-D position stays.
  services.calls.clear();
  ASSERT_EQ(Run("_LINE2D(1, 1) :"), 0);
  EXPECT_EQ(services.calls[0], "DrawLine2D 0,0 1,1 FFFFFF");
}

TEST_F(ModelScriptTest, ErrorsGoToTheSharedErrorWithTheirPosition) {
  const CountsDecide countsDecide;
  EXPECT_EQ(Run("X = 1 : GOTO NOWHERE"), 5);
  EXPECT_EQ(g_Script.scriptError.code, 5);
  EXPECT_EQ(g_Script.scriptError.Text(), "Label not found");
  // Position 12 is just past GOTO, where the missing label's name begins.
  EXPECT_EQ(g_Script.scriptErrorPos, 12);
  EXPECT_EQ(Run("LABEL L GOTO L"), kScriptStatementLimit);
  EXPECT_EQ(g_Script.scriptError.Text(), "Statement limit ScriptError");
  // A clean run clears the shared error left by the run before it.
  EXPECT_EQ(Run("X = 1"), 0);
  EXPECT_EQ(g_Script.scriptError.code, 0);
  EXPECT_EQ(g_Script.scriptError.Text(), "");
}

TEST_F(ModelScriptTest, AModelFilesScriptDrivesItsChips) {
  const char* model =
      "Val {\n ENGINE(default=0, min=-100, max=100)\n}\nKey {\n}\n"
      "Body {\n Core() {\n  W:Wheel(power=ENGINE) {\n  }\n }\n}\n"
      "Script {\n IF _KEY(0) {\n  ENGINE = 250\n }\n PRINT 0, \"engine \", ENGINE, \" chips \", _CHIPS()\n}\n";
  ASSERT_EQ(LoadModelText(model, false), kModelOk);
  ASSERT_EQ(g_ModelTables.scriptKind, kModelScriptKindScript);
  EXPECT_EQ(RunModelScript(services), 0) << g_Script.scriptError.Text();
  // Until the key is down, ENGINE keeps its default 0, and the wheel's power follows it.
  EXPECT_EQ(g_ModelTables.chips[2]->power, 0.0f);
  EXPECT_EQ(Line(0), "engine 0.00 chips 3.00");
  g_ModelTables.keys[0].down = 1;
  EXPECT_EQ(RunModelScript(services), 0);
  EXPECT_EQ(g_ModelTables.variables[0].value, 100.0f);  // clamped to its maximum
  EXPECT_EQ(g_ModelTables.chips[2]->power, 100.0f);
  EXPECT_EQ(Line(0), "engine 250.00 chips 3.00");  // the symbol keeps what was assigned
}

}  // namespace
