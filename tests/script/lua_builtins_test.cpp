// The built-ins as the Lua hosts register them: the names in their order, each reachable from a script,
// each host with its own view of the keys and the mouse, and the application the program hands over.
#include <lua.hpp>

#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "script/lua/lua_builtins.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_builtins.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"
#include "script/builtins/shared_builtins.h"

namespace {

std::vector<std::string> Names(std::span<const LuaGlobalFunction> functions) {
  std::vector<std::string> names;
  for (const LuaGlobalFunction& f : functions) names.emplace_back(f.name);
  return names;
}

class LuaBuiltinsTest : public BuiltinTest {
 protected:
  // Both hosts with the same script; OnFrame of each is called.
  void RunBoth(const std::string& onFrame) {
    const std::string source = "function OnFrame() " + onFrame + " end";
    g_Script.modelLua = CreateModelLua(source, "model.txt");
    ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
    g_Script.systemScriptText = source;
    ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallModelLua(g_Script.modelLua, "OnFrame");
    ASSERT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
    CallSystemLua("OnFrame");
    ASSERT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  }
};

TEST_F(LuaBuiltinsTest, EachHostRegistersItsBuiltinsInOrder) {
  std::vector<std::string> shared;
  for (const SharedBuiltin& b : SharedBuiltins()) shared.emplace_back(b.name);
  ASSERT_EQ(shared.size(), 98u);

  std::vector<std::string> model{"out"};
  model.insert(model.end(), shared.begin(), shared.end());
  EXPECT_EQ(Names(ModelLuaBuiltins()), model);

  std::vector<std::string> scenario;
  for (const LuaGlobalFunction& f : ScenarioOnlyLuaBuiltins()) {
    scenario.emplace_back(f.name);
    if (scenario.back() == "_GETCHILD") scenario.emplace_back("out");
  }
  if (std::find(scenario.begin(), scenario.end(), "out") == scenario.end()) scenario.emplace_back("out");
  scenario.insert(scenario.end(), shared.begin(), shared.end());
  EXPECT_EQ(Names(ScenarioLuaBuiltins()), scenario);

  // Every one of them is a function in a fresh state of its host.
  g_Script.modelLua = CreateModelLua("", "model.txt");
  g_Script.systemScriptText.clear();
  ASSERT_EQ(StartScenario(), 0);
  for (auto [state, names] : {std::pair{g_Script.modelLua, model}, std::pair{g_Script.systemLua, scenario}}) {
    for (const std::string& name : names) {
      lua_getglobal(state, name.c_str());
      EXPECT_TRUE(lua_iscfunction(state, -1)) << name;
      lua_pop(state, 1);
    }
  }
}

TEST_F(LuaBuiltinsTest, TheModelSeesTheModelViewOfTheKeysAndTheScenarioTheSystemView) {
  g_ModelTables.keys[16].down = 1;       // a locked key the user does not hold: the model sees it held
  g_ModelTables.keys[16].systemDown = 0;
  g_ModelTables.keys[0].systemDown = 1;
  RunBoth("out(0, _KEY(16.9), _KEY(-0.5), _KEY(17), _KEY('16'), _KEY({}))");
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "1.000.000.001.000.00");
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "0.001.000.000.001.00");
}

TEST_F(LuaBuiltinsTest, EachHostRemembersItsOwnMouse) {
  services.input.mouseX = 100;
  services.input.mouseY = 50;
  services.input.mouseLeft = 1;
  // The model owns the mouse while Ctrl is up; the scenario sees its remembered (0, 0) and no button.
  RunBoth("out(0, _MX(), ',', _MY(), ',', _ML())");
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "100.00,50.00,1.00");
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "0.00,0.00,0.00");
  EXPECT_EQ(g_Script.modelLuaLastMouse.x, 100);
  EXPECT_EQ(g_Script.systemLuaLastMouse.x, 0);
}

TEST_F(LuaBuiltinsTest, ChipValuesAndWrongArgumentsReadAsZero) {
  Pose(kCore, Matrix4::Identity(), Vector3(1.5f, 2.0f, -3.0f));
  RunBoth("out(0, _X(), ' ', _X(0), ' ', _X('x'), ' ', _Z(nil), ' ', _X(99), ' ', _CHIPS(), ' ', _PARENT(0))");
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "1.50 1.50 1.50 -3.00 0.00 5.00 -1.00");
  EXPECT_EQ(g_Script.systemTextLines.Line(0), g_Script.scriptTextLines.Line(0));
}

TEST_F(LuaBuiltinsTest, LinesGoThroughTheServicesWithThePenThatCreationResets) {
  g_Script.luaPen.color = 0x123456;
  g_Script.luaPen.position3D = Vector3(9.0f, 9.0f, 9.0f);
  g_Script.modelLua = CreateModelLua("function OnFrame() _LINE3D(1, 2, 3) _SETCOLOR(255) _LINE3D(0, 0, 0) end",
                              "model.txt");
  ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
  services.calls.clear();
  CallModelLua(g_Script.modelLua, "OnFrame");
  const std::vector<std::string> expected{"DrawLine3D (0,0,0) (1,2,3) FFFFFF", "DrawLine3D (1,2,3) (0,0,0) 0000FF"};
  EXPECT_EQ(services.calls, expected);
}

}  // namespace
