#include "model/key_stepping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "model/model_chips.h"
#include "model/model_variables.h"
#include "physics/chip.h"

namespace {

// One chip in the model table whose POWER and COLOR variables can drive; empty variable and key tables.
class KeySteppingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chip_ = std::make_unique<Chip>(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f);
    Clear();
  }
  // The tables as the program starts them, with the one chip in them (tests start cases over with it).
  void Clear() {
    g_ModelTables.Reset();
    g_ModelTables.chips[0] = chip_.get();
    g_ModelTables.chipCount = 1;
  }

  // A variable with its drift step and range, bound to the chip's POWER (negated when asked).
  int AddVariable(float step, float defaultValue = 0.0f, float minimum = -1000.0f, float maximum = 1000.0f,
                  ChipParameter parameter = ChipParameter::Power, bool negated = false) {
    ModelVariable& v = g_ModelTables.variables[g_ModelTables.variableCount];
    v.minimum = minimum;
    v.maximum = maximum;
    v.defaultValue = defaultValue;
    v.value = defaultValue;
    v.step = step;
    BindVariable(g_ModelTables, g_ModelTables.variableCount, ChipParameterRef(0, parameter), negated);
    return g_ModelTables.variableCount++;
  }
  static void AddEntry(int key, int variable, float step) {
    KeyBinding& k = g_ModelTables.keys[key];
    k.variableIndex[k.entryCount] = variable;
    k.step[k.entryCount] = step;
    ++k.entryCount;
  }
  // A frame of the keys as the frame update runs them, with key 0 held or not; changed cleared first
  // as the frame drawing does.
  static void Frame(std::int32_t in) {
    for (ModelVariable& v : g_ModelTables.variables) v.changed = 0;
    UpdateSystemView(g_ModelTables.keys[0], in);
    UpdateModelView(g_ModelTables.keys[0], in);
    StepKeyVariables(g_ModelTables, g_ModelTables.keys[0], in);
    DriftVariables(g_ModelTables);
  }

  std::unique_ptr<Chip> chip_;
};

TEST_F(KeySteppingTest, AHeldKeyStepsItsVariablesIntoTheBoundParametersAtOnce) {
  const int engine = AddVariable(250.0f, 0.0f, -1500.0f, 2500.0f);
  const int colour = AddVariable(0.0f, 0.0f, -1000.0f, 1000.0f, ChipParameter::Color, true);
  AddEntry(0, engine, 100.0f);
  AddEntry(0, -1, 5.0f);  // names no variable: does nothing, the other entries still step
  AddEntry(0, colour, 7.0f);
  AddEntry(0, engine, 100.0f);  // the same variable twice steps it twice
  UpdateModelView(g_ModelTables.keys[0], 1);
  StepKeyVariables(g_ModelTables, g_ModelTables.keys[0], 1);
  EXPECT_EQ(g_ModelTables.variables[engine].value, 200.0f);
  EXPECT_EQ(g_ModelTables.variables[engine].changed, 1);
  EXPECT_EQ(chip_->power, 200.0f);
  EXPECT_EQ(chip_->color, -7.0f);  // negated binding
}

TEST_F(KeySteppingTest, SteppingClampsMaximumFirstThenMinimum) {
  const int a = AddVariable(0.0f, 0.0f, -10.0f, 25.0f);
  const int inverted = AddVariable(0.0f, 0.0f, 5.0f, 1.0f);  // minimum above maximum: minimum wins
  AddEntry(0, a, 10.0f);
  AddEntry(0, inverted, -3.0f);
  for (int i = 0; i < 4; ++i) StepKeyVariables(g_ModelTables, g_ModelTables.keys[0], 1);
  EXPECT_EQ(g_ModelTables.variables[a].value, 25.0f);
  EXPECT_EQ(g_ModelTables.variables[inverted].value, 5.0f);
}

TEST_F(KeySteppingTest, ReleasedKeyChangesNothingAndTheVariableDriftsBack) {
  const int a = AddVariable(250.0f);
  AddEntry(0, a, 100.0f);
  for (int i = 0; i < 10; ++i) Frame(1);
  EXPECT_EQ(g_ModelTables.variables[a].value, 1000.0f);
  // Released: 250 per frame back toward 0, never past it, and the parameter follows each frame.
  const float expected[] = {750.0f, 500.0f, 250.0f, 0.0f, 0.0f};
  for (float value : expected) {
    Frame(0);
    EXPECT_EQ(g_ModelTables.variables[a].value, value);
    EXPECT_EQ(chip_->power, value);
  }
}

TEST_F(KeySteppingTest, DriftMovesByTheAbsoluteStepWithoutPassingTheDefault) {
  struct Case {
    const char* name;
    float value, defaultValue, step, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"above, down by the step", 10.0f, 0.0f, 3.0f, 7.0f},
      {"above, negative step drifts by its size", 10.0f, 0.0f, -3.0f, 7.0f},
      {"below, up by the step", -10.0f, 2.0f, 3.0f, -7.0f},
      {"below, negative step", -10.0f, 2.0f, -3.0f, -7.0f},
      {"close above stops at the default", 1.0f, 0.0f, 3.0f, 0.0f},
      {"close below stops at the default", -1.0f, 0.0f, -3.0f, 0.0f},
      {"step 0 never drifts", 10.0f, 0.0f, 0.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    const int a = AddVariable(c.step, c.defaultValue);
    g_ModelTables.variables[a].value = c.value;
    DriftVariables(g_ModelTables);
    EXPECT_EQ(g_ModelTables.variables[a].value, c.expected);
    EXPECT_EQ(chip_->power, c.expected);
  }
  Clear();
  const int a = AddVariable(3.0f);
  g_ModelTables.variables[a].value = nan;
  DriftVariables(g_ModelTables);
  EXPECT_TRUE(std::isnan(g_ModelTables.variables[a].value));
}

TEST_F(KeySteppingTest, AChangedVariableDoesNotDriftButIsPushed) {
  const int a = AddVariable(3.0f);
  g_ModelTables.variables[a].value = 10.0f;
  g_ModelTables.variables[a].changed = 1;
  DriftVariables(g_ModelTables);
  EXPECT_EQ(g_ModelTables.variables[a].value, 10.0f);
  EXPECT_EQ(chip_->power, 10.0f);
}

TEST_F(KeySteppingTest, KeyViewsFollowTheInputAndTheLock) {
  struct Frame {
    std::int32_t live, in;
    std::uint8_t down, pressed, released, systemPressed, systemReleased;
  };
  KeyBinding& key = g_ModelTables.keys[0];
  // Steps both views through the frames and checks the key's state after each.
  auto step = [&key](const Frame& f) {
    UpdateSystemView(key, f.live);
    UpdateModelView(key, f.in);
    EXPECT_EQ(key.down, f.down);
    EXPECT_EQ(key.pressed, f.pressed);
    EXPECT_EQ(key.released, f.released);
    EXPECT_EQ(key.systemPressed, f.systemPressed);
    EXPECT_EQ(key.systemReleased, f.systemReleased);
  };
  // Unlocked: one press and one release, in both views.
  const Frame unlocked[] = {{1, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0}};
  for (const Frame& f : unlocked) step(f);
  // Locked and held: pressed in every frame, never released; the system view is not affected.
  key.locked = 1;
  const Frame locked[] = {{1, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}};
  for (const Frame& f : locked) step(f);
  // A replayed input drives the model view while the system view follows the live key.
  key.locked = 0;
  UpdateSystemView(key, 0);
  UpdateModelView(key, 1);
  EXPECT_EQ(key.systemDown, 0);
  EXPECT_EQ(key.down, 1);
}

TEST_F(KeySteppingTest, ALockedHeldKeyStillSteps) {
  const int a = AddVariable(0.0f);
  AddEntry(0, a, 2.0f);
  g_ModelTables.keys[0].locked = 1;
  for (int i = 0; i < 3; ++i) Frame(1);
  EXPECT_EQ(g_ModelTables.variables[a].value, 6.0f);
  EXPECT_EQ(g_ModelTables.keys[0].pressed, 1);
}

TEST_F(KeySteppingTest, EntriesBeyondTheTableOrCountAreNotRead) {
  const int a = AddVariable(0.0f);
  AddEntry(0, a, 1.0f);
  g_ModelTables.keys[0].variableIndex[1] = 300;  // out of the table
  g_ModelTables.keys[0].step[1] = 1.0f;
  g_ModelTables.keys[0].entryCount = 2;
  StepKeyVariables(g_ModelTables, g_ModelTables.keys[0], 1);
  EXPECT_EQ(g_ModelTables.variables[a].value, 1.0f);
  g_ModelTables.keys[0].entryCount = 1000;  // a count beyond the entries stops at the table's end
  StepKeyVariables(g_ModelTables, g_ModelTables.keys[0], 1);
  EXPECT_EQ(g_ModelTables.variables[a].value, 2.0f);
}

}  // namespace
