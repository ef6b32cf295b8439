// The model the built-in tests read: a core, a panel on its north side carrying a second panel, and a
// wheel (with its hub) on its west side, built into the program's world as the model reader builds it.
// Each test starts from this model at rest, with the keys, ticks, pens and generator reset.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "base/random.h"
#include "physics/world.h"
#include "scenes/recording_script_services.h"
#include "script/builtins/builtin_context.h"
#include "script/builtins/shared_builtins.h"
#include "script/seam/inert_script_services.h"
#include "script/seam/script_state.h"

inline constexpr char kFixtureModel[] =
    "Val {\n}\nKey {\n}\nBody {\n"
    " Core() {\n"
    "  N:Chip(angle=30, spring=0.5, damper=0.2, color=#FF8000, effect=3, user1=4, user2=5, option=2) {\n"
    "   N:Chip(power=7) {\n   }\n"
    "  }\n"
    "  W:Wheel(angle=90, brake=2) {\n  }\n"
    " }\n}\n";

// Chip numbers of the fixture, in creation order.
inline constexpr int kCore = 0;
inline constexpr int kPanel = 1;
inline constexpr int kOuterPanel = 2;
inline constexpr int kHub = 3;
inline constexpr int kWheel = 4;
inline constexpr int kFixtureChips = 5;

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

class BuiltinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadModelText(kFixtureModel, false), kModelOk);
    ASSERT_EQ(g_ModelTables.chipCount, kFixtureChips);
    for (KeyBinding& key : g_ModelTables.keys) key = KeyBinding{};
    g_Script.services = services;  // the Lua hosts' built-ins reach the recorder too
  }
  // The fixture's services dies with the test.
  void TearDown() override { g_Script.services = InertScriptServices(); }

  BuiltinContext Context(const BuiltinDialect& dialect) {
    if (&dialect == &kScriptBlockDialect) return {services, g_Script.scriptPen, dialect, nullptr};
    return {services, g_Script.luaPen, dialect, &dialect == &kModelLuaDialect ? &g_Script.modelLuaLastMouse : &g_Script.systemLuaLastMouse};
  }

  double Call(const BuiltinDialect& dialect, std::string_view name, std::initializer_list<double> args = {}) {
    const SharedBuiltin* entry = FindSharedBuiltin(name);
    EXPECT_NE(entry, nullptr) << name;
    if (entry == nullptr) return -12345.0;
    const std::vector<double> values(args);
    return entry->function(Context(dialect), BuiltinArgs(values));
  }
  double Lua(std::string_view name, std::initializer_list<double> args = {}) {
    return Call(kModelLuaDialect, name, args);
  }
  double Scenario(std::string_view name, std::initializer_list<double> args = {}) {
    return Call(kScenarioLuaDialect, name, args);
  }
  double Script(std::string_view name, std::initializer_list<double> args = {}) {
    return Call(kScriptBlockDialect, name, args);
  }

  // Gives a chip a new pose (rotation rows and position) with its derived matrices.
  static void Pose(int n, const Matrix4& rotation, const Vector3& position = {}) {
    Chip* chip = g_ModelTables.chips[n];
    chip->rotation = rotation;
    chip->position = position;
    chip->UpdateMatrices();
  }

  RecordingScriptServices services;
};
