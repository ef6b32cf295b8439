// A model whose LUA block drives its chips: the script reads a key through its built-in, sets a
// variable, the variable reaches the jet's power and the actuators and the world step move the model.
#include <gtest/gtest.h>

#include <string>

#include "app/frame/chip_actuators.h"
#include "app/scene/land_ray.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "script/lua/lua_model_host.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

namespace {

class NoLand : public LandRay {
 public:
  float Distance(const Vector3&, const Vector3&) const override { return kLandRayMiss; }
};

// Height the core gains in 30 frames, with key 0 held or not.
float Climb(bool keyHeld) {
  ScriptModelLuaHost lua;
  EXPECT_EQ(LoadModelFile(VANTOR_TEST_DATA_DIR "/models/lua_jet.txt", false, lua), kModelOk);
  EXPECT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
  if (g_Script.modelLua == nullptr) return 0.0f;
  ResetVariablesToDefaults(g_ModelTables);
  ResetVehicle(g_World, g_ModelTables, 0, 0.0f);
  g_Regulation.jet = 1;
  for (KeyBinding& key : g_ModelTables.keys) key.down = 0;
  g_ModelTables.keys[0].down = keyHeld ? 1 : 0;
  const float start = g_ModelTables.chips[0]->position.y;
  const NoLand land;
  for (int frame = 0; frame < 30; ++frame) {
    CallModelLua(g_Script.modelLua, "OnFrame");
    EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
    ActuateChips(g_World, g_ModelTables, g_Frame, land);
    g_World.Step(false);
  }
  return g_ModelTables.chips[0]->position.y - start;
}

TEST(LuaModelDriveTest, AScriptReadsAKeyAndItsJetLiftsTheModel) {
  static const std::string name = "lua_jet.txt";
  g_Script.modelChunkName = name;
  const float idle = Climb(false);
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "engine 0.00");
  const float lifted = Climb(true);
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "engine 30000.00");
  EXPECT_LT(idle, 0.0f);  // it falls without the jet
  EXPECT_GT(lifted, 0.5f) << "idle " << idle;
}

}  // namespace
