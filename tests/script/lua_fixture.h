// A small model with three variables for the Lua host tests, and the clean-up that leaves no state, error
// or message line behind for the next test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/model_reader.h"
#include "model/model_variables.h"
#include "physics/world.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

// SPEED in -10..10, FREE unbounded, LOW in 1..5 with default 2.
inline constexpr std::string_view kVariableModel = R"(Val {
  SPEED(default=0, min=-10, max=10)
  FREE()
  LOW(default=2, min=1, max=5)
}
Key {
}
Body {
  Core() {
  }
}
)";

class LuaHostTest : public ::testing::Test {
 public:
  void SetUp() override {
    g_Script.modelChunkName = modelName_;
    ASSERT_EQ(LoadModelText(kVariableModel, false, lua_), kModelOk);
    ResetVariablesToDefaults(g_ModelTables);
    for (int i = 0; i < g_ModelTables.variableCount; ++i) g_ModelTables.variables[i].changed = 0;
    // Tests call SetUp again between cases: the errors and text lines start empty for each.
    g_Script.scriptError.Clear();
    g_Script.systemError.Clear();
    g_Script.scriptTextLines.ClearAll();
    g_Script.systemTextLines.ClearAll();
  }
  // The model name dies with the test.
  void TearDown() override { g_Script.ReleaseServices(); }

  static ModelVariable& Variable(std::string_view name) { return g_ModelTables.variables[FindVariable(g_ModelTables, name)]; }

  // A model state from the source under the chunk name "test.txt" in place of the one before, or null.
  lua_State* Create(std::string_view source) {
    CloseModelLua(g_Script.modelLua);
    g_Script.modelLua = CreateModelLua(source, modelName_);
    return g_Script.modelLua;
  }

  std::string modelName_ = "test.txt";
  ScriptModelLuaHost lua_;  // the model reads that make the model's state
};
