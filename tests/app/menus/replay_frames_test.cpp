// Recording and replay through the application's own frame update: the start model driven by a fixed
// key sequence is recorded, played back in place and, after a save, loaded into a newly started
// application; every frame of each playback matches the recording bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/frame/frame_state.h"
#include "app/menus/log_game_files.h"
#include "app/program/sim_application.h"
#include "model/log_replay.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "tests/app/app_test_fixture.h"

namespace {

constexpr int kFrames = 120;

using States = std::vector<std::vector<std::uint32_t>>;

class ReplayFramesTest : public app_test::AppTest {
 protected:
  void TearDown() override {
    std::filesystem::remove(logPath_);
    AppTest::TearDown();
  }

  static std::vector<std::uint32_t> ChipBits() {
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < g_World.chipCount; ++i) {
      const Chip& c = *g_World.chips[i];
      for (const float f : {c.position.x, c.position.y, c.position.z, c.orientation.x, c.orientation.y,
                            c.orientation.z, c.orientation.w, c.momentum.x, c.momentum.y, c.momentum.z,
                            c.angularMomentum.x, c.angularMomentum.y, c.angularMomentum.z, c.power})
        bits.push_back(std::bit_cast<std::uint32_t>(f));
    }
    return bits;
  }

  // Drives forward and steers both ways (the start model's keys 0 to 4), braking now and then.
  void SetKeys(int frame) {
    std::fill(std::begin(input.buttons), std::end(input.buttons), 0);
    input.buttons[0] = frame % 40 < 25 ? 1 : 0;
    input.buttons[2] = (frame / 15) % 3 == 0 ? 1 : 0;
    input.buttons[3] = (frame / 15) % 3 == 1 ? 1 : 0;
    input.buttons[4] = frame % 50 > 44 ? 1 : 0;
  }

  States Run(bool live) {
    States states;
    for (int f = 0; f < kFrames; ++f) {
      if (live) SetKeys(f);
      clock.Advance(33);
      EXPECT_EQ(app->UpdateFrame(), kOk);
      states.push_back(ChipBits());
    }
    return states;
  }

  States Play() {
    std::fill(std::begin(input.buttons), std::end(input.buttons), 0);
    g_Replay.logCommand = kLogCommandPlay;
    const States states = Run(false);
    EXPECT_EQ(g_Replay.state, kReplayPlaying);
    return states;
  }

  static void ExpectSame(const States& expected, const States& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t f = 0; f < expected.size(); ++f) ASSERT_EQ(expected[f], actual[f]) << "frame " << f;
  }

  std::filesystem::path logPath_ =
      std::filesystem::temp_directory_path() / ("vantor_replay_frames_" + std::to_string(getpid()) + ".vtl");
};

TEST_F(ReplayFramesTest, RecordedRunsReplayBitForBitInPlaceAndFromAFile) {
  ASSERT_TRUE(Start());
  Run(true);  // under way before the recording starts
  g_Replay.logCommand = kLogCommandRecord;
  const States recorded = Run(true);
  EXPECT_NE(recorded.front(), recorded.back());
  ExpectSame(recorded, Play());

  // The menu's Stop, then Save Log; a newly started program loads the log and plays it.
  g_Replay.logCommand = kLogCommandStop;
  clock.Advance(33);
  app->UpdateFrame();
  ASSERT_EQ(app->Models().SaveLog(logPath_), kOk);
  app.reset();
  ASSERT_TRUE(Start());
  Run(true);
  ASSERT_EQ(app->Models().LoadLog(logPath_, app->Device()), kOk);
  EXPECT_EQ(g_Replay.logCommand, kLogCommandPlay);
  ExpectSame(recorded, Play());
}

}  // namespace
