// A small model in the world for the scenario built-in tests, and a helper that calls a built-in by
// name with numbers and texts as a script host would pass them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/model_chips.h"
#include "model/model_reader.h"
#include "physics/world.h"
#include "script/builtins/scenario_builtins.h"

// A core with a chip to the north and a wheel (hub 2, wheel 3) to the east.
inline constexpr const char* kScenarioModel =
    "Val {\n SPEED(default=5, min=0, max=10)\n}\nKey {\n}\n"
    "Body {\n Core() {\n  N:Chip(angle=30) {\n  }\n  E:Wheel() {\n  }\n }\n}\n";

using ScenarioArgValue = std::variant<double, std::string>;

class ScenarioFixture : public ::testing::Test {
 protected:
  // Tests call it again between cases: objects a case made go, the model is built anew.
  void SetUp() override {
    g_World.FreeObjects();
    ASSERT_EQ(LoadModelText(kScenarioModel, false), kModelOk);
    ASSERT_EQ(g_ModelTables.chipCount, 4);
  }

  // Calls the built-in; fails the test when no built-in has the name.
  ScenarioCall Call(std::string_view name, std::initializer_list<ScenarioArgValue> values = {}) {
    const int index = FindScenarioBuiltin(name);
    EXPECT_GE(index, 0) << name;
    texts_.assign(values.begin(), values.end());
    args_.clear();
    for (const ScenarioArgValue& v : texts_) {
      ScenarioArg arg;
      if (const auto* number = std::get_if<double>(&v)) {
        arg.number = *number;
      } else {
        const std::string& text = std::get<std::string>(v);
        arg.text = text.data();
        arg.length = text.size();
      }
      args_.push_back(arg);
    }
    ScenarioCall call;
    call.args = args_;
    call.services = services_;
    if (index >= 0) ScenarioBuiltins()[static_cast<std::size_t>(index)].function(call);
    return call;
  }
  // The single result of a call; NaN when it gave none.
  double Result(std::string_view name, std::initializer_list<ScenarioArgValue> values = {}) {
    const ScenarioCall call = Call(name, values);
    return call.resultCount == 1 ? call.results[0] : std::nan("");
  }

  ScriptServices* services_ = nullptr;
  std::vector<ScenarioArgValue> texts_;
  std::vector<ScenarioArg> args_;
};
