// A model's SCRIPT block in the running program: the frame drawing runs it once per frame while the
// world runs and the Script regulation is on; its variables move the chips, its PRINT lines reach the
// model's text lines, and a script that never ends stops the frame's run with an error, not the frame.
#include <gtest/gtest.h>

#include "tests/app/app_test_fixture.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"
#include "tests/support/counts_decide.h"

namespace {

using app_test::AppTest;
using ModelScriptFrameTest = AppTest;

constexpr const char* kScriptedModel =
    "Val {\n ENGINE(default=0, min=-500, max=500)\n}\nKey {\n}\n"
    "Body {\n Core() {\n  W:Wheel(power=ENGINE) {\n  }\n }\n}\n"
    "Script {\n N = N + 1\n ENGINE = 300\n PRINT 2, \"engine \", ENGINE, \" chips \", _CHIPS()\n}\n";

TEST_F(ModelScriptFrameTest, TheFrameRunsTheModelsScript) {
  ASSERT_TRUE(Start()) << app->LastError();
  ASSERT_EQ(LoadModelText(kScriptedModel, false), kModelOk);
  ASSERT_EQ(app->DrawFrame(), kOk);
  EXPECT_EQ(g_Script.scriptTextLines.Line(2), "engine 300.00 chips 3.00");
  EXPECT_EQ(g_ModelTables.variables[0].value, 300.0f);
  EXPECT_EQ(g_ModelTables.chips[2]->power, 300.0f);
  EXPECT_EQ(g_Script.scriptError.code, 0);

  // Not while the world is paused, nor with the Script regulation off: the lines stay empty.
  g_ModelTables.variables[0].value = 0.0f;
  g_World.paused = 1;
  ASSERT_EQ(app->DrawFrame(), kOk);
  EXPECT_EQ(g_ModelTables.variables[0].value, 0.0f);
  g_World.paused = 0;
  g_Regulation.script = 0;
  ASSERT_EQ(app->DrawFrame(), kOk);
  EXPECT_EQ(g_ModelTables.variables[0].value, 0.0f);
  EXPECT_EQ(g_Script.scriptTextLines.Line(2), "");
  app->CloseDevice();
}

TEST_F(ModelScriptFrameTest, AnEndlessScriptEndsItsRunWithAnError) {
  const CountsDecide countsDecide;
  ASSERT_TRUE(Start()) << app->LastError();
  const std::string model = std::string(kScriptedModel).replace(std::string(kScriptedModel).find("Script {"),
                                                                std::string::npos,
                                                                "Script {\n LABEL AGAIN\n GOTO AGAIN\n}\n");
  ASSERT_EQ(LoadModelText(model, false), kModelOk);
  ASSERT_EQ(app->DrawFrame(), kOk);
  EXPECT_EQ(g_Script.scriptError.code, kScriptStatementLimit);
  EXPECT_EQ(g_Script.scriptError.Text(), "Statement limit ScriptError");
  EXPECT_GT(g_Script.scriptErrorPos, 0);
  app->CloseDevice();
}

}  // namespace
