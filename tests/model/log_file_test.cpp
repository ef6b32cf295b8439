#include "model/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "model/log_replay.h"
#include "tests/model/log_scene.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One row of a matrix (rows numbered from 1) and the parts of a vector, in file order.
std::vector<float> Row(const Matrix4& m, int r) {
  switch (r) {
    case 1: return {m.m11, m.m12, m.m13, m.m14};
    case 2: return {m.m21, m.m22, m.m23, m.m24};
    case 3: return {m.m31, m.m32, m.m33, m.m34};
    default: return {m.m41, m.m42, m.m43, m.m44};
  }
}
std::vector<float> Row(const Matrix3& m, int r) {
  switch (r) {
    case 1: return {m.m11, m.m12, m.m13};
    case 2: return {m.m21, m.m22, m.m23};
    default: return {m.m31, m.m32, m.m33};
  }
}
std::vector<float> Xyz(const Vector3& v) { return {v.x, v.y, v.z}; }

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_test::StartScene();
    folder_ = std::filesystem::temp_directory_path() /
              ("vantor_log_file_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    golden_ = ReadFile(model_test::DataPath("logs/golden.vtl"));
    model_ = ReadFile(model_test::DataPath("logs/one_chip.txt"));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes text as a log and loads it.
  bool Load(const std::string& text) {
    WriteFile(folder_ / "in.vtl", text);
    return LoadLog(folder_ / "in.vtl", folder_);
  }

  std::filesystem::path folder_;
  std::string golden_;
  std::string model_;
};

// The golden log reads in and writes out unchanged: flag order, fixed and shortest numbers, the frame
// lines with their leading blanks, the terminator, and a MODELEND on its own line after a model text
// that has no final line end.
TEST_F(LogFileTest, GoldenLogReadsAndWritesBackUnchanged) {
  ASSERT_TRUE(Load(golden_));
  EXPECT_EQ(g_Replay.frameCount, 2);
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  EXPECT_EQ(g_Replay.recordRegulation.ccd, 1);
  EXPECT_EQ(g_Replay.recordRegulation.script, 0);
  EXPECT_EQ(g_Replay.recordViewTarget, 4);
  EXPECT_EQ(g_ModelTables.startTick, 12);
  EXPECT_EQ(g_ModelTables.ticks, 12);
  EXPECT_EQ(g_ModelTables.variables[0].value, 2.5f);
  EXPECT_EQ(g_Course.nextCheckpoint, 1);
  EXPECT_EQ(g_Course.courseTime, 2);
  EXPECT_EQ(g_Course.countdown, 3);
  EXPECT_EQ(g_World.chips[0]->position.z, 1e-35f);
  EXPECT_EQ(g_World.chips[0]->bodyKind, BodyKind::kJet);
  EXPECT_EQ(ReadFile(folder_ / kLogModelFileName), model_ + "\n");  // the model part as the log holds it
  EXPECT_EQ(WriteLogText(model_, "one_chip.txt", "Land.x"), golden_);

  // Only Script on: the seventh value of the flags line.
  g_Replay.recordRegulation = Regulation{0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(WriteLogText(model_, "one_chip.txt", "Land.x"),
            Replaced(golden_, "0 0 0 0 0 1 0 0\n", "0 0 0 0 0 0 1 0\n"));
}

// The body lines of the golden log in the saved chip, field by field, against the values the file holds
// (one value per field, each different), so that two fields swapped in both the reader and the writer
// show although the file still reads and writes back unchanged.
TEST_F(LogFileTest, GoldenLogBodyLinesFillTheirFields) {
  ASSERT_TRUE(Load(golden_));
  ASSERT_NE(g_World.savedChips[0], nullptr);
  const Chip& c = *g_World.savedChips[0];
  const struct {
    const char* line;
    std::vector<float> fields;
    std::vector<float> expected;
  } lines[] = {
      {"position", Xyz(c.position), {-3, -2.75, 1e-35}},
      {"rotation row 1", Row(c.rotation, 1), {-2.25, -2, -1.75, -1.5}},
      {"rotation row 2", Row(c.rotation, 2), {-1.25, -1, -0.75, -0.5}},
      {"rotation row 3", Row(c.rotation, 3), {-0.25, 0, 0.25, 0.5}},
      {"rotation row 4", Row(c.rotation, 4), {0.75, 1, 1.25, 1.5}},
      {"inverseRotation row 1", Row(c.inverseRotation, 1), {1.75, 2, 2.25, 2.5}},
      {"inverseRotation row 2", Row(c.inverseRotation, 2), {2.75, 3, 3.25, 3.5}},
      {"inverseRotation row 3", Row(c.inverseRotation, 3), {3.75, 4, 4.25, 4.5}},
      {"inverseRotation row 4", Row(c.inverseRotation, 4), {4.75, 5, 5.25, 5.5}},
      {"orientation", {c.orientation.x, c.orientation.y, c.orientation.z, c.orientation.w}, {5.75, 6, 6.25, 6.5}},
      {"momentum", Xyz(c.momentum), {6.75, 7, 7.25}},
      {"angularMomentum", Xyz(c.angularMomentum), {7.5, 7.75, 8}},
      {"impulseSum", Xyz(c.impulseSum), {8.25, 8.5, 8.75}},
      {"angularImpulseSum", Xyz(c.angularImpulseSum), {9, 9.25, 9.5}},
      {"velocity", Xyz(c.velocity), {9.75, 10, 10.25}},
      {"previousVelocity", Xyz(c.previousVelocity), {10.5, 10.75, 11}},
      {"angularVelocity", Xyz(c.angularVelocity), {11.25, 11.5, 11.75}},
      {"inertiaWorld row 1", Row(c.inertiaWorld, 1), {12, 12.25, 12.5}},
      {"inertiaWorld row 2", Row(c.inertiaWorld, 2), {12.75, 13, 13.25}},
      {"inertiaWorld row 3", Row(c.inertiaWorld, 3), {13.5, 13.75, 14}},
      {"inverseInertiaWorld row 1", Row(c.inverseInertiaWorld, 1), {14.25, 14.5, 14.75}},
      {"inverseInertiaWorld row 2", Row(c.inverseInertiaWorld, 2), {15, 15.25, 15.5}},
      {"inverseInertiaWorld row 3", Row(c.inverseInertiaWorld, 3), {15.75, 16, 16.25}},
      {"worldMatrix row 1", Row(c.worldMatrix, 1), {16.5, 16.75, 17, 17.25}},
      {"worldMatrix row 2", Row(c.worldMatrix, 2), {17.5, 17.75, 18, 18.25}},
      {"worldMatrix row 3", Row(c.worldMatrix, 3), {18.5, 18.75, 19, 19.25}},
      {"worldMatrix row 4", Row(c.worldMatrix, 4), {19.5, 19.75, 20, 20.25}},
      {"power, releasedPower, filePower", {c.power, c.releasedPower, c.filePower}, {20.5, 20.75, 21}},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.line);
    EXPECT_EQ(line.fields, line.expected);
  }
  EXPECT_EQ(c.bodyKind, BodyKind::kJet);  // "10 1 1": body kind, variant, no parent
  EXPECT_EQ(c.variant, 1);
  EXPECT_EQ(c.parent, nullptr);
  EXPECT_EQ(c.largestImpulse, 0.75f);
  EXPECT_EQ(c.color, 16777215.0f);
  // The chip the world runs starts from the same state.
  EXPECT_EQ(g_World.chips[0]->releasedPower, 20.75f);
  EXPECT_EQ(g_World.chips[0]->filePower, 21.0f);
}

// The flags line holds Gravity, Air, wheel torque, Jet, Unbreakable, CCD and Script in that order (CCD
// before Script, unlike the regulation's own order), then a 0: one flag on at a time, read and written.
TEST_F(LogFileTest, FlagsLineOrder) {
  const struct {
    const char* flag;
    const char* line;
    std::uint8_t Regulation::* field;
  } cases[] = {
      {"Gravity", "1 0 0 0 0 0 0 0", &Regulation::gravity},
      {"Air", "0 1 0 0 0 0 0 0", &Regulation::air},
      {"wheel torque", "0 0 1 0 0 0 0 0", &Regulation::wheelTorque},
      {"Jet", "0 0 0 1 0 0 0 0", &Regulation::jet},
      {"Unbreakable", "0 0 0 0 1 0 0 0", &Regulation::unbreakable},
      {"CCD", "0 0 0 0 0 1 0 0", &Regulation::ccd},
      {"Script", "0 0 0 0 0 0 1 0", &Regulation::script},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    const std::string text = Replaced(golden_, "\n0 0 0 0 0 1 0 0\n", std::string("\n") + c.line + "\n");
    ASSERT_TRUE(Load(text));
    Regulation expected{0, 0, 0, 0, 0, 0, 0};
    expected.*c.field = 1;
    EXPECT_EQ(std::memcmp(&g_Replay.recordRegulation, &expected, sizeof(Regulation)), 0);
    EXPECT_EQ(WriteLogText(model_, "one_chip.txt", "Land.x"), text);
  }
}

TEST_F(LogFileTest, VersionsTwelveAndBelowHaveNoViewTargetLines) {
  const std::string old = Replaced(Replaced(golden_, "Log 1.3 {", "Log 1.2 {"),
                                   "4 0 0\n0.000000 0.000000 0.000000\n0.000000 0.000000 0.000000\n"
                                   "0.000000 0.000000 0.000000\n",
                                   "");
  g_Replay.recordViewTarget = 9;
  ASSERT_TRUE(Load(old));
  EXPECT_EQ(g_Replay.recordViewTarget, 9);
  ASSERT_EQ(g_Replay.frameCount, 2);
  EXPECT_EQ(g_Replay.keys[0][0], 1);
  EXPECT_EQ(g_Replay.keys[1][16], 5);
}

TEST_F(LogFileTest, VariantsOfTheFileLoad) {
  struct Case {
    const char* name;
    std::string text;
    int frames;
  };
  std::string crlf;
  for (const char c : golden_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Case cases[] = {
      {"crlf", crlf, 2},
      {"marker glued to the model's last line", Replaced(golden_, "}\nMODELEND\n", "}MODELEND\n"), 2},
      {"marker after blanks", Replaced(golden_, "\nMODELEND\n", "\n  MODELEND  \n"), 2},
      {"frames without terminator", Replaced(golden_, "-1\n}\n", ""), 2},
      {"frame cut short", Replaced(golden_, " 0 5\n-1", " 0"), 1},
      {"not a number among the frames", Replaced(golden_, " 0 5\n", " 0 x\n"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.text));
    EXPECT_EQ(g_Replay.frameCount, c.frames);
    EXPECT_EQ(g_Replay.logLandName, "Land.x");
    EXPECT_EQ(g_World.chipCount, 1);
    EXPECT_EQ(g_Replay.recordViewTarget, 4);
  }
}

// Every prefix of the log loads or fails without reading past the text or hanging.
TEST_F(LogFileTest, TruncatedLogsEndTheirReadingSafely) {
  const std::size_t modelEnd = golden_.find("MODELEND");
  for (std::size_t size = 0; size < golden_.size(); size += 7) {
    SCOPED_TRACE(size);
    const bool loaded = Load(golden_.substr(0, size));
    EXPECT_EQ(loaded, size >= modelEnd + 8);
    if (loaded) {
      EXPECT_LE(g_Replay.frameCount, 2);
    }
  }
}

TEST_F(LogFileTest, FailedLoadsKeepTheLoadedScene) {
  ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.0f));
  Chip* const core = g_World.chips[0];
  const int chips = g_World.chipCount;
  const Vector3 position = core->position;
  g_Replay.frameCount = 7;
  const std::string cases[] = {
      "",
      Replaced(golden_, "MODELEND\n", ""),       // no model part
      Replaced(golden_, "Core() {", "Core( {"),  // the model does not build
      Replaced(golden_, "Val {", "Nothing {"),
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(Load(text));
    EXPECT_EQ(g_World.chipCount, chips);
    EXPECT_EQ(g_World.chips[0], core);
    EXPECT_EQ(core->position, position);
    EXPECT_EQ(g_Replay.frameCount, 7);
    EXPECT_FALSE(std::filesystem::exists(folder_ / kLogModelFileName));
  }
  EXPECT_FALSE(LoadLog(folder_ / "missing.vtl", folder_));
  // The copy of the model cannot be written.
  EXPECT_FALSE(LoadLog(model_test::DataPath("logs/golden.vtl"), folder_ / "no such folder"));
  EXPECT_EQ(g_World.chips[0], core);
}

// The copy of the model is not written through a link at its name: the load fails and the file the
// link points to keeps its text.
TEST_F(LogFileTest, TheModelCopyIsNotWrittenThroughALink) {
  const std::filesystem::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "victim";
  std::filesystem::create_symlink(victim, folder_ / kLogModelFileName);
  EXPECT_FALSE(LoadLog(model_test::DataPath("logs/golden.vtl"), folder_));
  EXPECT_EQ(ReadFile(victim), "victim");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / kLogModelFileName));
}

TEST_F(LogFileTest, FileValuesThatWouldReachOutsideAreRefused) {
  // A body kind no chip has keeps the built one; a land that is a path is not taken.
  const std::string text =
      Replaced(Replaced(golden_, "10 1 1\n", "999 1 1\n"), "\nLand.x\n", "\n../../etc/Land.x\n");
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(g_World.chips[0]->bodyKind, BodyKind::kCore);
  EXPECT_EQ(g_Replay.logLandName, "");
  ASSERT_TRUE(Load(Replaced(golden_, "\nLand.x\n", "\nMy Land.x\n")));
  EXPECT_EQ(g_Replay.logLandName, "My Land.x");  // the whole line: names with blanks survive
  ASSERT_TRUE(Load(Replaced(golden_, "\nLand.x\n", "\nRace:2.x\n")));
  EXPECT_EQ(g_Replay.logLandName, "Race:2.x");  // a land file the user chose, whatever its name, reads back
  EXPECT_EQ(LogLandPath("Land.x", "/r", "/d"), std::filesystem::path("/r/Land.x"));
  EXPECT_EQ(LogLandPath("Hills.x", "/r", "/d"), std::filesystem::path("/d/Hills.x"));
}

TEST_F(LogFileTest, BrokenOffChipLoadsBrokenOffAndLuaModelKeepsItsScript) {
  for (const std::string& model : {model_test::BasicModelPath(), model_test::DataPath("models/lua.txt")}) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(log_test::PlaceModel(model, 0.0f));
    const int broken = g_World.chipCount - 1;
    g_World.Detach(g_World.chips[broken]);
    int viewTarget = 0;
    StartRecording(viewTarget);
    for (int f = 0; f < 3; ++f) {
      ReplayKeyInput(2, f + 1);
      AdvanceReplayFrame();
    }
    EndReplay();
    const std::string directions = [] {
      std::string d;
      for (int i = 0; i < g_World.chipCount; ++i) d += std::to_string(g_World.chips[i]->direction);
      return d;
    }();
    ASSERT_TRUE(SaveLog(folder_ / "run.vtl", model, "model.txt", "Land.x"));

    ASSERT_TRUE(log_test::PlaceModel(model_test::DataPath("models/plane.txt"), 0.0f));
    ASSERT_TRUE(LoadLog(folder_ / "run.vtl", folder_));
    EXPECT_EQ(g_World.chips[broken]->parent, nullptr);
    EXPECT_NE(g_World.chips[1]->parent, nullptr);
    EXPECT_EQ(g_Replay.frameCount, 3);
    EXPECT_EQ(g_Replay.keys[2][2], 3);
    std::string loaded;
    for (int i = 0; i < g_World.chipCount; ++i) loaded += std::to_string(g_World.chips[i]->direction);
    EXPECT_EQ(loaded, directions);
    if (model.ends_with("lua.txt")) {
      EXPECT_EQ(g_ModelTables.scriptKind, kModelScriptKindLua);
      EXPECT_FALSE(g_ModelTables.scriptText.empty());
      EXPECT_EQ(g_ModelTables.scriptText.find("MODELEND"), std::string::npos);
    }
  }
}

TEST_F(LogFileTest, SaveLogNeedsTheModelFileAndALog) {
  ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.0f));
  int viewTarget = 0;
  StartRecording(viewTarget);
  EndReplay();
  EXPECT_FALSE(SaveLog(folder_ / "a.vtl", folder_ / "missing.txt", "missing.txt", "Land.x"));
  EXPECT_FALSE(
      SaveLog(folder_ / "no such folder" / "a.vtl", model_test::BasicModelPath(), "Basic.txt", "Land.x"));
  // A recording with no frames still writes the start state, an empty frame list and the terminator.
  ASSERT_TRUE(SaveLog(folder_ / "a.vtl", model_test::BasicModelPath(), "Basic.txt", "Land.x"));
  EXPECT_TRUE(ReadFile(folder_ / "a.vtl").ends_with("0.000000 0.000000 0.000000\n-1\n}\n"));
  // One recorded frame: one key line, then the terminator.
  StartRecording(viewTarget);
  for (int k = 0; k < kMaxKeys; ++k) ReplayKeyInput(k, k == 3 ? 1 : 0);
  AdvanceReplayFrame();
  EndReplay();
  ASSERT_TRUE(SaveLog(folder_ / "a.vtl", model_test::BasicModelPath(), "Basic.txt", "Land.x"));
  EXPECT_TRUE(ReadFile(folder_ / "a.vtl").ends_with("0.000000\n 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n-1\n}\n"));
}

}  // namespace
