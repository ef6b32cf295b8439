/*
 * Tests of model variables against the global `g_ModelTables`. The fixture places two chips in the
 * table, with chip 0 holding chip 1 in joint slot 0. Each test adds variables with AddVariable and
 * binds them to chip or joint parameters with BindVariable. It then sets values and calls
 * ApplyVariables, which writes each value, negated where the binding says so, into the field that
 * ResolveParameter finds. Lookup by name, clamping, reset to defaults, snapshots and name length
 * are checked against the same tables.
 */
#include "model/model_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "model/model_chips.h"
#include "model/model_tables.h"
#include "physics/chip.h"

namespace {

// Two loose chips in the model table, chip 0 holding chip 1 in joint slot 0, and empty tables.
class ModelVariablesTest : public ::testing::Test {
 protected:
  // The table holds raw pointers to chips owned by `chips_`, which stay valid for the life of the
  // fixture.
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      chips_.push_back(std::make_unique<Chip>(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f));
      g_ModelTables.chips[i] = chips_.back().get();
    }
    g_ModelTables.chipCount = 2;
    chips_[0]->childCount = 1;
    // Setting joint 0's child is what lets JointParameterRef(0, 0, …) resolve to chip 0's slot 0.
    chips_[0]->joints[0].child = chips_[1].get();
  }

  // Overwrites the next record with a value-initialised one, so nothing left there by an earlier
  // test carries over. It returns the index it filled and raises `variableCount` by one.
  static int AddVariable(const char* name, float minimum = 0.0f, float maximum = kNoMaximum) {
    ModelVariable& v = g_ModelTables.variables[g_ModelTables.variableCount];
    v = ModelVariable{};
    v.SetName(name);
    v.minimum = minimum;
    v.maximum = maximum;
    v.display = 1;
    return g_ModelTables.variableCount++;
  }

  Chip& chip(int i) { return *chips_[i]; }

  std::vector<std::unique_ptr<Chip>> chips_;
};

// A negated binding receives the minus value: 7 reaches chip 0's power, while chip 1's power and
// the slot angle each get -7.
TEST_F(ModelVariablesTest, NegatedBindingPushesMinusValue) {
  const int a = AddVariable("A");
  BindVariable(g_ModelTables, a, ChipParameterRef(0, ChipParameter::Power), false);
  BindVariable(g_ModelTables, a, ChipParameterRef(1, ChipParameter::Power), true);
  BindVariable(g_ModelTables, a, JointParameterRef(0, 0, ChipParameter::Angle), true);
  g_ModelTables.variables[a].value = 7.0f;
  ApplyVariables(g_ModelTables);
  EXPECT_EQ(chip(0).power, 7.0f);
  EXPECT_EQ(chip(1).power, -7.0f);
  EXPECT_EQ(chip(0).joints[0].angle, -7.0f);
}

// ResolveParameter returns the address of the field itself, so each row compares pointers. The
// final binding names chip 5, beyond `chipCount`; ApplyVariables must pass over it without writing
// anything.
TEST_F(ModelVariablesTest, EveryParameterKindReachesItsField) {
  struct Row {
    ParameterRef ref;
    float* field;
  };
  const Row rows[] = {
      {JointParameterRef(0, 0, ChipParameter::Angle), &chip(0).joints[0].angle},
      {JointParameterRef(0, 0, ChipParameter::Spring), &chip(0).joints[0].spring},
      {JointParameterRef(0, 0, ChipParameter::Damper), &chip(0).joints[0].damper},
      {JointParameterRef(0, 0, ChipParameter::Brake), &chip(0).joints[0].brake},
      {ChipParameterRef(1, ChipParameter::Power), &chip(1).power},
      {ChipParameterRef(1, ChipParameter::Color), &chip(1).color},
      {ChipParameterRef(1, ChipParameter::Effect), &chip(1).effect},
      {ChipParameterRef(1, ChipParameter::User1), &chip(1).user1},
  };
  for (const Row& row : rows) EXPECT_EQ(ResolveParameter(g_ModelTables, row.ref), row.field);
  // A slot not in use and a chip beyond the model resolve to nothing, and pushing skips them.
  EXPECT_EQ(ResolveParameter(g_ModelTables, JointParameterRef(0, 1, ChipParameter::Angle)), nullptr);
  EXPECT_EQ(ResolveParameter(g_ModelTables, ChipParameterRef(2, ChipParameter::Power)), nullptr);
  const int a = AddVariable("A");
  BindVariable(g_ModelTables, a, ChipParameterRef(5, ChipParameter::Power), false);
  g_ModelTables.variables[a].value = 1.0f;
  ApplyVariables(g_ModelTables);
}

// The binding is kept by chip and slot, so after the child moves to `detachedChild` the slot's
// angle still receives 30.
TEST_F(ModelVariablesTest, JointBindingOutlivesABreak) {
  const int a = AddVariable("A");
  BindVariable(g_ModelTables, a, JointParameterRef(0, 0, ChipParameter::Angle), false);
  chip(0).joints[0].detachedChild = chip(0).joints[0].child;  // the child broke off
  chip(0).joints[0].child = nullptr;
  g_ModelTables.variables[a].value = 30.0f;
  ApplyVariables(g_ModelTables);
  EXPECT_EQ(chip(0).joints[0].angle, 30.0f);
}

// A variable holds at most 255 bindings. Further BindVariable calls are dropped without notice, so
// chip 1's power and effect stay 0 after the push.
TEST_F(ModelVariablesTest, The256thBindingIsNeverPushed) {
  const int a = AddVariable("A");
  for (int i = 0; i < 255; ++i) BindVariable(g_ModelTables, a, ChipParameterRef(0, ChipParameter::Power), false);
  EXPECT_EQ(g_ModelTables.variables[a].bindingCount, 255);
  BindVariable(g_ModelTables, a, ChipParameterRef(1, ChipParameter::Power), false);
  BindVariable(g_ModelTables, a, ChipParameterRef(1, ChipParameter::Effect), false);
  EXPECT_EQ(g_ModelTables.variables[a].bindingCount, 255);
  g_ModelTables.variables[a].value = 3.0f;
  ApplyVariables(g_ModelTables);
  EXPECT_EQ(chip(0).power, 3.0f);
  EXPECT_EQ(chip(1).power, 0.0f);
  EXPECT_EQ(chip(1).effect, 0.0f);
}

// The match is exact and case-sensitive, and among duplicate names the first record wins (0, not
// 1). Only records below `variableCount` are searched.
TEST_F(ModelVariablesTest, FindVariable) {
  AddVariable("SPEED");
  AddVariable("SPEED");
  AddVariable("X");
  EXPECT_EQ(FindVariable(g_ModelTables, "SPEED"), 0);
  EXPECT_EQ(FindVariable(g_ModelTables, "X"), 2);
  EXPECT_EQ(FindVariable(g_ModelTables, "speed"), -1);
  EXPECT_EQ(FindVariable(g_ModelTables, "SPEE"), -1);
  g_ModelTables.variableCount = 2;  // records above the count are not in use
  EXPECT_EQ(FindVariable(g_ModelTables, "X"), -1);
}

TEST_F(ModelVariablesTest, ClampTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    float minimum, maximum, value, expected;
  };
  const Row rows[] = {
      {0, 10, 5, 5}, {0, 10, 11, 10}, {0, 10, -1, 0}, {-5, kNoMaximum, -6, -5}, {4, 3, 3.5f, 4}, {4, 3, 100, 4},
  };
  for (const Row& row : rows) {
    ModelVariable v{};
    v.minimum = row.minimum;
    v.maximum = row.maximum;
    EXPECT_EQ(ClampToRange(v, row.value), row.expected) << row.value;
  }
  ModelVariable v{};
  v.maximum = 1;
  EXPECT_TRUE(std::isnan(ClampToRange(v, nan)));
}

// A's default of 20 clamps to its maximum, 10. B's default of 0 in the inverted range 4..3 becomes
// 4, which its negated binding pushes as -4. A is marked changed.
TEST_F(ModelVariablesTest, ResetToDefaultsClampsMarksAndPushes) {
  const int a = AddVariable("A", 0.0f, 10.0f);
  const int b = AddVariable("B", 4.0f, 3.0f);
  g_ModelTables.variables[a].defaultValue = 20.0f;
  g_ModelTables.variables[b].defaultValue = 0.0f;
  BindVariable(g_ModelTables, a, ChipParameterRef(0, ChipParameter::Power), false);
  BindVariable(g_ModelTables, b, ChipParameterRef(1, ChipParameter::Power), true);
  ResetVariablesToDefaults(g_ModelTables);
  EXPECT_EQ(g_ModelTables.variables[a].value, 10.0f);
  EXPECT_EQ(g_ModelTables.variables[b].value, 4.0f);
  EXPECT_EQ(g_ModelTables.variables[a].changed, 1);
  EXPECT_EQ(chip(0).power, 10.0f);
  EXPECT_EQ(chip(1).power, -4.0f);
}

// SnapshotVariables copies the tick count to `startTick` and each variable's value to its
// `startValue`.
TEST_F(ModelVariablesTest, SnapshotTakesTicksAndValues) {
  const int a = AddVariable("A");
  g_ModelTables.variables[a].value = 2.5f;
  g_ModelTables.ticks = 77;
  SnapshotVariables(g_ModelTables);
  EXPECT_EQ(g_ModelTables.startTick, 77);
  EXPECT_EQ(g_ModelTables.variables[a].startValue, 2.5f);
}

// SetName keeps the first 255 characters.
TEST_F(ModelVariablesTest, LongNamesAreCut) {
  ModelVariable v{};
  v.SetName(std::string(300, 'A'));
  EXPECT_EQ(v.Name(), std::string(255, 'A'));
}

}  // namespace
