// The scenario built-ins as the scenario's Lua host registers them: their order with `out`, arguments
// read as numbers and texts, several results or none, and a model reset seen by the running script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_variables.h"
#include "physics/regulation.h"
#include "scenes/recording_script_services.h"
#include "scenario_fixture.h"
#include "script/lua/lua_builtins.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

namespace {

// Runs the scenario built-ins from Lua through StartScenario and CallSystemLua, with the services
// recorder installed.
class ScenarioLuaTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    // Gives g_Script the recorder, so host calls made from Lua land in services.calls.
    g_Script.services = services;
  }
  // Runs the body as the scenario's OnFrame and gives its line 0.
  std::string Run(const std::string& body) {
    g_Script.systemScriptText = "function OnFrame() " + body + " end";
    EXPECT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallSystemLua("OnFrame");
    EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
    return std::string(g_Script.systemTextLines.Line(0));
  }
  RecordingScriptServices services;
};

TEST_F(ScenarioLuaTest, RegisteredFirstInTheirOrderWithOutAfterGetChild) {
  const auto functions = ScenarioLuaBuiltins();
  ASSERT_GE(functions.size(), 54u);
  const char* expected[] = {"_RESET", "_COMPASS", "_SETVIEWUP", "_KEYLOCK", "_STICKS", "_SETVIEW", "_GETVIEW",
                            "_SETVIEWTYPE", "_GETVIEWTYPE", "_SETVIEWZOOM", "_GETVIEWZOOM", "_GET", "_GETCHILD", "out",
                            "_SETREG"};
  // Checks the first 15 names in order, with out directly after _GETCHILD, and _SAVE at entry 53.
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_STREQ(functions[i].name, expected[i]);
  EXPECT_STREQ(functions[53].name, "_SAVE");
}

TEST_F(ScenarioLuaTest, ArgumentsAndResultsAsTheScriptSeesThem) {
  // Reading left to right: _ADDBALL returns 0 and _ADDCHIP returns the new index 4. _GETRING gives
  // no results, _GETWIND three and _SETWIND none. _GET with 1 or with the text '1' reads DIR 2,
  // and a numeric key gives 0. _LOADLAND(nil) and _SAVE({}) both give 0.
  EXPECT_EQ(Run("out(0, _ADDBALL(0.5, 1, 2, 3, 1), ' ', _ADDCHIP(0, 'CHIP', 'N', 0), ' ', "
                "select('#', _GETRING(100)), ' ', select('#', _GETWIND()), ' ', select('#', _SETWIND(1, 2, 3)), ' ', "
                "_GET(1, 'DIR'), ' ', _GET('1', 'DIR'), ' ', _GET(1, 5), ' ', _LOADLAND(nil), ' ', _SAVE({}))"),
            "0.00 4.00 0.00 3.00 0.00 2.00 2.00 0.00 0.00 0.00");
  EXPECT_EQ(g_World.objectCount, 1);
  EXPECT_EQ(g_ModelTables.chipCount, 5);
  // The wind set in the first Run survives the restart of the scenario.
  EXPECT_EQ(Run("local x, y, z = _GETWIND() out(0, x, y, z)"), "1.002.003.00");
  EXPECT_EQ(Run("_SETREG('Gravity', 0) _SETREG('Gravity', 0) out(0, 'ok')"), "ok");
  EXPECT_EQ(g_Regulation.gravity, 0);
  // Two identical gravity settings, plus every earlier call in this test, leave exactly one
  // recorded UpdateRegulationMenu.
  EXPECT_EQ(services.calls, std::vector<std::string>{"UpdateRegulationMenu"});
}

TEST_F(ScenarioLuaTest, AModelResetByAWheelOptionReachesTheRunningScript) {
  // The wheel's OPTION resets SPEED from 9 to its default, and the running script's next read of
  // SPEED already sees 5.
  EXPECT_EQ(Run("SPEED = 9 _SET(3, 'OPTION', 1) out(0, SPEED)"), "5.00");
  EXPECT_EQ(g_ModelTables.variables[0].value, 5.0f);
}

}  // namespace
