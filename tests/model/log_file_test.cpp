#include "model/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
  EXPECT_EQ(g_ReplayFrameCount, 2);
  EXPECT_EQ(g_ReplayState, kReplayIdle);
  EXPECT_EQ(g_RecordRegulation.ccd, 1);
  EXPECT_EQ(g_RecordRegulation.script, 0);
  EXPECT_EQ(g_RecordViewTarget, 4);
  EXPECT_EQ(g_StartTick, 12);
  EXPECT_EQ(g_Ticks, 12);
  EXPECT_EQ(g_Variables[0].value, 2.5f);
  EXPECT_EQ(g_NextCheckpoint, 1);
  EXPECT_EQ(g_CourseTime, 2);
  EXPECT_EQ(g_Countdown, 3);
  EXPECT_EQ(g_World.chips[0]->position.z, 1e-35f);
  EXPECT_EQ(g_World.chips[0]->bodyKind, BodyKind::kJet);
  EXPECT_EQ(ReadFile(folder_ / kLogModelFileName), model_ + "\n");  // the model part as the log holds it
  EXPECT_EQ(WriteLogText(model_, "one_chip.txt", "Land.x"), golden_);

  // Only Script on: the seventh value of the flags line.
  g_RecordRegulation = Regulation{0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(WriteLogText(model_, "one_chip.txt", "Land.x"),
            Replaced(golden_, "0 0 0 0 0 1 0 0\n", "0 0 0 0 0 0 1 0\n"));
}

TEST_F(LogFileTest, VersionsTwelveAndBelowHaveNoViewTargetLines) {
  const std::string old = Replaced(Replaced(golden_, "Log 1.3 {", "Log 1.2 {"),
                                   "4 0 0\n0.000000 0.000000 0.000000\n0.000000 0.000000 0.000000\n"
                                   "0.000000 0.000000 0.000000\n",
                                   "");
  g_RecordViewTarget = 9;
  ASSERT_TRUE(Load(old));
  EXPECT_EQ(g_RecordViewTarget, 9);
  ASSERT_EQ(g_ReplayFrameCount, 2);
  EXPECT_EQ(g_ReplayKeys[0][0], 1);
  EXPECT_EQ(g_ReplayKeys[1][16], 5);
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
    EXPECT_EQ(g_ReplayFrameCount, c.frames);
    EXPECT_EQ(g_LogLandName, "Land.x");
    EXPECT_EQ(g_World.chipCount, 1);
    EXPECT_EQ(g_RecordViewTarget, 4);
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
      EXPECT_LE(g_ReplayFrameCount, 2);
    }
  }
}

TEST_F(LogFileTest, FailedLoadsKeepTheLoadedScene) {
  ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.0f));
  Chip* const core = g_World.chips[0];
  const int chips = g_World.chipCount;
  const Vector3 position = core->position;
  g_ReplayFrameCount = 7;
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
    EXPECT_EQ(g_ReplayFrameCount, 7);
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
  EXPECT_EQ(g_LogLandName, "");
  ASSERT_TRUE(Load(Replaced(golden_, "\nLand.x\n", "\nMy Land.x\n")));
  EXPECT_EQ(g_LogLandName, "My Land.x");  // the whole line: names with blanks survive
  ASSERT_TRUE(Load(Replaced(golden_, "\nLand.x\n", "\nRace:2.x\n")));
  EXPECT_EQ(g_LogLandName, "Race:2.x");  // a land file the user chose, whatever its name, reads back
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
    EXPECT_EQ(g_ReplayFrameCount, 3);
    EXPECT_EQ(g_ReplayKeys[2][2], 3);
    std::string loaded;
    for (int i = 0; i < g_World.chipCount; ++i) loaded += std::to_string(g_World.chips[i]->direction);
    EXPECT_EQ(loaded, directions);
    if (model.ends_with("lua.txt")) {
      EXPECT_EQ(g_ModelScriptKind, kModelScriptKindLua);
      EXPECT_FALSE(g_ModelScriptText.empty());
      EXPECT_EQ(g_ModelScriptText.find("MODELEND"), std::string::npos);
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
