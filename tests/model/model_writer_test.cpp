/*
 * Round-trip and output tests of the model writer. Models reach the global tables through
 * LoadModelFile or LoadModelText. WriteModelText turns them back into text, and SaveModelFile
 * writes that text to disk, returning 0 on success and 1 on failure. The second line of the output
 * is a date comment that changes from run to run, so every text comparison first passes through
 * WithoutDate. `kEdgeModel` covers clamped defaults, values a float cannot hold exactly, negated
 * bindings and key entries that name no variable.
 */
#include "model/model_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_variables.h"
#include "physics/world.h"
#include "tests/model/model_summary.h"

namespace {

using model_test::Summarize;

// The written text without its date line (the second line).
std::string WithoutDate(const std::string& text) {
  // For example, "H\n// d\nrest" becomes "H\nrest". The check below confirms that the removed line
  // really starts with "// ".
  const auto first = text.find('\n');
  const auto second = text.find('\n', first + 1);
  EXPECT_EQ(text.compare(first + 1, 3, "// "), 0);
  return text.substr(0, first + 1) + text.substr(second + 1);
}

// A model exercising what a sample leaves out: values that %g would write with an exponent, a chip with
// no direction, bound and negated variables, a key entry naming no variable, a chip name.
const char* kEdgeModel =
    "Val {\n A(default=1000000, step=0.0000001, max=10)\n B(min=-5, disp=0)\n C(default=-0.1, min=-1)\n}\n"
    "Key {\n 0:A(step=1), B(step=-1), NONE(step=3), C(step=123456789)\n 5:NONE(step=1)\n}\n"
    "Body {\n Core() {\n  Chip(power=1000000, user1=0.000001, user2=-7) {\n"
    "   W:Chip(angle=-A, spring=B, dumper=0.25, color=#0000FF, name=SPAR) {\n"
    "    S:Wheel(angle=90, brake=-C, power=A, option=2, effect=B) { N:Jet(power=99999999) {} }\n"
    "   }\n  }\n  E:Cowl(option=1, color=#FFFFFF) {}\n }\n}\n";

TEST(ModelWriter, RoundTripOfEverySampleModel) {
  std::vector<std::string> sources = model_test::SampleModelPaths();
  // The loop runs one step past the sample list; that last step loads `kEdgeModel` instead of a
  // file.
  for (std::size_t i = 0; i <= sources.size(); ++i) {
    SCOPED_TRACE(i < sources.size() ? sources[i] : "edge model");
    const int code = i < sources.size() ? LoadModelFile(sources[i].c_str(), false) : LoadModelText(kEdgeModel, false);
    ASSERT_EQ(code, kModelOk);
    model_test::ModelSummary first = Summarize();
    const std::string written = WriteModelText();
    ASSERT_EQ(LoadModelText(written, false), kModelOk) << written;
    model_test::ModelSummary second = Summarize();
    // Writing the reloaded model again must give the same text, so a second round trip changes
    // nothing.
    EXPECT_EQ(WithoutDate(WriteModelText()), WithoutDate(written));
    // The written file carries no script, and a CORE's own attributes are not written.
    first.pointers = second.pointers = {};
    first.script = second.script = "";
    first.scriptKind = second.scriptKind = 0;
    first.chips[0].color = second.chips[0].color;
    for (auto& key : first.keys)  // an entry naming no variable has no name to write
      std::erase_if(key, [](const auto& entry) { return entry.first < 0; });
    // Compares chip by chip so that a failure names the chip index. The loop stops at the shorter
    // list, and the whole-summary check below also catches a difference in chip count.
    for (std::size_t c = 0; c < first.chips.size() && c < second.chips.size(); ++c) {
      SCOPED_TRACE(c);
      EXPECT_TRUE(first.chips[c] == second.chips[c]);
    }
    EXPECT_TRUE(first == second);
  }
}

// A written second may fall anywhere between `before` and `after`, so every local time in that
// span is accepted. The format prints month/day/year and hour:minute:second with plain %d, so
// there are no leading zeros.
TEST(ModelWriter, TheDateLineIsTheLocalTimeOfWritingWithoutLeadingZeros) {
  // A zone nine hours east of UTC, so that a UTC date would differ; restored afterwards.
  const char* const oldZone = std::getenv("TZ");
  const std::string saved = oldZone != nullptr ? oldZone : "";
  // In POSIX TZ syntax, "XYZ-9" names the zone XYZ and sets local time to UTC plus nine hours.
  setenv("TZ", "XYZ-9", 1);
  tzset();
  ASSERT_EQ(LoadModelText(kEdgeModel, false), kModelOk);
  const std::time_t before = std::time(nullptr);
  const std::string text = WriteModelText();
  const std::time_t after = std::time(nullptr);
  const auto first = text.find('\n');
  const std::string line = text.substr(first + 1, text.find('\n', first + 1) - first - 1);
  std::vector<std::string> accepted;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char expected[64];
    std::snprintf(expected, sizeof expected, "// %d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    accepted.push_back(expected);
  }
  // The previous zone is restored before the result is checked, and TZ is removed entirely if it
  // was unset before.
  if (oldZone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_TRUE(std::find(accepted.begin(), accepted.end(), line) != accepted.end())
      << "written \"" << line << "\", local \"" << accepted.front() << "\"";
}

// The expected text shows how the writer transforms the model. A's default of 1000000 is clamped
// to its maximum of 10. The steps and defaults that were left out are written as 0. Float rounding
// turns 123456789 into 123456792 and 99999999 into 100000000. Key entries naming NONE disappear,
// including the whole of key 5. The chip written without a direction gets `N:`, and the Wheel's
// attributes appear in the writer's fixed order rather than the input's.
TEST(ModelWriter, TextOfTheEdgeModel) {
  ASSERT_EQ(LoadModelText(kEdgeModel, false), kModelOk);
  const std::string text = WriteModelText();
  EXPECT_EQ(WithoutDate(text),
            "// Vantor\n"
            "Val {\n"
            "\tA(default=10, step=0.0000001, max=10)\n"
            "\tB(default=0, step=0, min=-5, disp=0)\n"
            "\tC(default=-0.1, step=0, min=-1)\n"
            "}\n"
            "Key {\n"
            "\t0:A(step=1), B(step=-1), C(step=123456792)\n"
            "}\n"
            "Body {\n"
            "\tCore() {\n"
            "\t\tN:Chip(power=1000000,user1=0.000001,user2=-7) {\n"
            "\t\t\tW:Chip(angle=-A,spring=B,dumper=0.25,color=#0000FF,name=SPAR) {\n"
            "\t\t\t\tS:Wheel(angle=90,power=A,brake=-C,option=2,effect=B) {\n"
            "\t\t\t\t\tN:Jet(power=100000000) {\n"
            "\t\t\t\t\t}\n"
            "\t\t\t\t}\n"
            "\t\t\t}\n"
            "\t\t}\n"
            "\t\tE:Cowl(spring=0,dumper=0,option=1) {\n"  // a fixed joint has no spring or damper
            "\t\t}\n"
            "\t}\n"
            "}\n");
  // The text starts with the header line, followed by the date line's "// " prefix.
  EXPECT_EQ(text.rfind("// Vantor\n// ", 0), 0u);
}

// The first rudder in the table is detached through the world and marked broken. The text written
// afterwards must still match the text written before, so the rudder is still written under its
// former parent.
TEST(ModelWriter, BrokenOffChipIsWrittenUnderItsParent) {
  ASSERT_EQ(LoadModelFile(model_test::BasicModelPath().c_str(), false), kModelOk);
  const std::string whole = WriteModelText();
  // Break off a rudder with its wheel, as a joint under stress does.
  Chip* rudder = nullptr;
  for (int i = 0; i < g_ModelTables.chipCount; ++i)
    if (g_ModelTables.chips[i]->type == ChipType::kRudder && rudder == nullptr) rudder = g_ModelTables.chips[i];
  ASSERT_NE(rudder, nullptr);
  g_World.Detach(rudder);
  rudder->state = ChipState::kBroken;
  ASSERT_EQ(rudder->parent, nullptr);
  EXPECT_EQ(WithoutDate(WriteModelText()), WithoutDate(whole));
}

// The temporary name includes the process id, so parallel test runs do not overwrite each other's
// file. The saved file must match WriteModelText apart from the date, and it must load again.
TEST(ModelWriter, SaveReportsFailure) {
  ASSERT_EQ(LoadModelText(kEdgeModel, false), kModelOk);
  EXPECT_EQ(SaveModelFile("/nonexistent-folder/model.txt"), 1);
  const std::string path = ::testing::TempDir() + "vantor_saved_model_" + std::to_string(getpid()) + ".txt";
  ASSERT_EQ(SaveModelFile(path.c_str()), 0);
  EXPECT_EQ(WithoutDate(model_test::ReadFile(path)), WithoutDate(WriteModelText()));
  EXPECT_EQ(LoadModelFile(path.c_str(), false), kModelOk);
  std::remove(path.c_str());
}

}  // namespace
