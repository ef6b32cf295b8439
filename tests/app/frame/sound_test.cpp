/*
 * Tests Sound against a RecordingMidiOut that records each open, close and message call. A
 * successful Open sends a fixed set-up; then per-frame updates send a jet note, a pair of drum
 * words for impacts and a dust volume, but only while the output is open. Sound keeps state
 * between frames: whether the jet is on, a one-frame hold after an impact, and the last dust
 * volume sent. The set-up resets what a fresh output plays, so a jet or dust that was running is
 * sent again after reopening. Most tests clear the record after opening, so only the words a run
 * produced are compared.
 */
#include "app/frame/sound.h"

#include "physics/chip.h"
#include "platform/sound/recording_midi_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace {

using Call = RecordingMidiOut::Call;
using Kind = RecordingMidiOut::CallKind;
using Words = std::vector<std::uint32_t>;

// The expected records of open and close calls, which carry word 0.
const Call kOpen{Kind::kOpen, 0};
const Call kClose{Kind::kClose, 0};
Call Message(std::uint32_t word) { return {Kind::kMessage, word}; }

}  // namespace

// Readable failures: "open", "close" or the message word in hex.
void PrintTo(const RecordingMidiOut::Call& call, std::ostream* os) {
  // Each case restores decimal output after printing hex, so later failure text is not printed in
  // hex.
  switch (call.kind) {
    case RecordingMidiOut::CallKind::kOpen: *os << "open"; break;
    case RecordingMidiOut::CallKind::kClose: *os << "close"; break;
    case RecordingMidiOut::CallKind::kMessage: *os << "0x" << std::hex << call.word << std::dec; break;
  }
}

namespace {

// The four set-up words and the jet words, as the wire carries them.
const Words kSetUp = {0x7DC0, 0x7EC1, 0x0007B1, 0x3F4691};
constexpr std::uint32_t kJetOn = 0x1F5090;
constexpr std::uint32_t kJetOff = 0x005090;

// The full record of one successful Open: the open call, then each set-up word in order.
std::vector<Call> OpenCalls() {
  std::vector<Call> calls{kOpen};
  for (std::uint32_t word : kSetUp) calls.push_back(Message(word));
  return calls;
}

// Adds each life to a default DustLoudness; an empty list gives quiet dust with largest life 0.6,
// as the DustLoudness test shows.
DustLoudness Dust(const std::vector<float>& lives) {
  DustLoudness dust;
  for (float life : lives) dust.Add(life);
  return dust;
}

// Opens a fresh output, lets `run` drive the sound and returns the words that it sent.
template <typename Run>
Words WordsAfterOpening(Run run) {
  // A fresh output and Sound for each call, so nothing carries over between table rows.
  RecordingMidiOut out;
  Sound sound(out);
  sound.Open();
  // Clearing after Open leaves the set-up out; Messages then returns only the words that run sent.
  out.calls.clear();
  run(sound);
  return out.Messages();
}

class SoundTest : public testing::Test {
 protected:
  // The output opened with the set-up sent, and the record cleared.
  void OpenAndClear() {
    sound.Open();
    // ASSERT in a void helper only leaves the helper, not the test that called it.
    ASSERT_EQ(out.calls, OpenCalls());
    out.calls.clear();
  }

  RecordingMidiOut out;
  Sound sound{out};
};

TEST_F(SoundTest, OpeningSendsTheSetUpInOrder) {
  sound.Open();
  EXPECT_EQ(out.calls, OpenCalls());
}

TEST_F(SoundTest, ClosingAndOpeningAgainResendsTheSetUp) {
  OpenAndClear();
  sound.Close();
  EXPECT_EQ(out.calls, std::vector<Call>{kClose});

  out.calls.clear();
  sound.Open();
  EXPECT_EQ(out.calls, OpenCalls());

  // Opening while open closes first.
  out.calls.clear();
  sound.Open();
  std::vector<Call> expected{kClose};
  for (const Call& call : OpenCalls()) expected.push_back(call);
  EXPECT_EQ(out.calls, expected);
}

TEST_F(SoundTest, SilentWhileClosedOrWhenTheOutputCannotOpen) {
  // Each update is driven with both a sounding and a silent value, so any word that was sent would
  // show in the record.
  auto runFrames = [&] {
    sound.UpdateJetNote(10.0f);
    sound.UpdateJetNote(0.0f);
    sound.UpdateImpact(1, 300.0f);
    sound.UpdateDustVolume(Dust({1.0f}));
    sound.UpdateDustVolume(Dust({}));
  };
  // Never opened (the Sound setting off from the start): closing does not reach the output either.
  sound.Close();
  runFrames();
  EXPECT_TRUE(out.calls.empty());

  // A failed opening sends nothing.
  out.openSucceeds = false;
  sound.Open();
  runFrames();
  EXPECT_EQ(out.calls, std::vector<Call>{kOpen});

  // Neither does a closed one.
  out.openSucceeds = true;
  out.calls.clear();
  OpenAndClear();
  sound.Close();
  runFrames();
  EXPECT_EQ(out.calls, std::vector<Call>{kClose});
}

TEST_F(SoundTest, ClosingSendsNoNoteOff) {
  OpenAndClear();
  sound.UpdateJetNote(10.0f);
  sound.Close();
  // The jet that was left on gets its on word and then the close, with no off word between.
  EXPECT_EQ(out.calls, (std::vector<Call>{Message(kJetOn), kClose}));
}

TEST(Sound, JetNoteFollowsTheJetTotal) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<float> totals;
    Words words;
  } cases[] = {
      {"exactly the threshold is off", {0.1f}, {kJetOff}},
      {"just above the threshold is on", {std::nextafter(0.1f, 1.0f)}, {kJetOn}},
      {"on is sent once while it lasts", {0.5f, 100.0f, 3.0f}, {kJetOn}},
      {"off is sent in every quiet frame", {0.0f, 0.05f, 0.0f}, {kJetOff, kJetOff, kJetOff}},
      {"on, off, on", {2.0f, 0.0f, 2.0f}, {kJetOn, kJetOff, kJetOn}},
      {"NaN is off", {nan}, {kJetOff}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Words words = WordsAfterOpening([&](Sound& sound) {
      for (float total : c.totals) sound.UpdateJetNote(total);
    });
    EXPECT_EQ(words, c.words);
  }
}

TEST(Sound, ImpactSoundsADrumPairAtMostEverySecondFrame) {
  struct Frame {
    int contacts;
    float impulse;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<Frame> frames;
    Words words;
  } cases[] = {
      {"below 7.5 is silent", {{1, 7.49f}}, {}},
      {"7.5 is velocity 3 and 1", {{1, 7.5f}}, {0x032399, 0x012A99}},
      {"300 is velocity 100 and 40", {{1, 300.0f}}, {0x642399, 0x282A99}},
      {"velocity stops at 127", {{1, 1.0e6f}}, {0x7F2399, 0x322A99}},
      {"no contact is silent", {{0, 300.0f}}, {}},
      {"NaN is silent", {{1, nan}}, {}},
      {"consecutive hits give one pair", {{1, 300.0f}, {1, 300.0f}}, {0x642399, 0x282A99}},
      {"the third frame sounds again",
       {{1, 300.0f}, {1, 300.0f}, {1, 30.0f}},
       {0x642399, 0x282A99, 0x0A2399, 0x042A99}},
      {"the hold runs out without contacts", {{1, 300.0f}, {0, 0.0f}, {1, 300.0f}},
       {0x642399, 0x282A99, 0x642399, 0x282A99}},
      {"a silent hit holds nothing", {{1, 3.0f}, {1, 300.0f}}, {0x642399, 0x282A99}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Words words = WordsAfterOpening([&](Sound& sound) {
      for (const Frame& frame : c.frames) sound.UpdateImpact(frame.contacts, frame.impulse);
    });
    EXPECT_EQ(words, c.words);
  }
}

TEST(Sound, ImpactReadsTheCoresContactsAndItsTreesLargestImpulse) {
  Chip core(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f);
  core.largestImpulse = 300.0f;
  // Only contactCount is read; substepContacts of 4 with contactCount 0 stays silent.
  core.substepContacts = 4;  // the tree's contacts do not count, only the core's own
  EXPECT_EQ(WordsAfterOpening([&](Sound& sound) { sound.UpdateImpact(core); }), Words{});
  core.contactCount = 1;
  EXPECT_EQ(WordsAfterOpening([&](Sound& sound) { sound.UpdateImpact(core); }),
            (Words{0x642399, 0x282A99}));
}

TEST(DustLoudness, LoudOnlyAboveSixTenthsAndKeepsTheLargestLife) {
  const struct {
    std::vector<float> lives;
    bool loud;
    float largest;
  } cases[] = {
      {{}, false, 0.6f},
      {{0.2f, 0.6f}, false, 0.6f},
      {{0.7f, 0.95f, 0.61f}, true, 0.95f},
  };
  for (const auto& c : cases) {
    const DustLoudness dust = Dust(c.lives);
    EXPECT_EQ(dust.loud, c.loud);
    EXPECT_EQ(dust.largestLife, c.largest);
  }
}

TEST(Sound, DustVolumeFollowsTheLargestLife) {
  const struct {
    const char* name;
    std::vector<std::vector<float>> frames;  // the live dust lives of each drawn frame
    Words words;
  } cases[] = {
      {"no loud dust sends 0 in every frame", {{}, {0.5f}}, {0x0007B1, 0x0007B1}},
      {"life 1 is volume 31", {{1.0f}}, {0x1F07B1}},
      {"the largest life sets it", {{0.7f, 0.9f, 0.65f}}, {0x1707B1}},
      {"an unchanged volume is not resent", {{1.0f}, {1.0f}}, {0x1F07B1}},
      {"volume 0 from loud dust equals the set-up", {{0.61f}}, {}},
      {"quiet again", {{1.0f}, {0.3f}}, {0x1F07B1, 0x0007B1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Words words = WordsAfterOpening([&](Sound& sound) {
      for (const auto& lives : c.frames) sound.UpdateDustVolume(Dust(lives));
    });
    EXPECT_EQ(words, c.words);
  }
}

// The set-up leaves a fresh output with no jet note and the dust noise at 0: a jet or dust that runs
// across a closing and opening (the Sound command off and on) must be heard again.
TEST_F(SoundTest, ReopeningRestartsARunningJetAndDust) {
  OpenAndClear();
  sound.UpdateJetNote(5.0f);
  sound.UpdateDustVolume(Dust({1.0f}));
  // While closed, the updates send nothing; after Open the set-up resets the output, so the same
  // jet and dust values send on and volume words again.
  sound.Close();
  sound.UpdateJetNote(5.0f);
  sound.UpdateDustVolume(Dust({1.0f}));
  sound.Open();
  sound.UpdateJetNote(5.0f);
  sound.UpdateDustVolume(Dust({1.0f}));

  // The words from before the close, then the set-up from reopening, then the jet and dust words
  // resent.
  Words expected = {kJetOn, 0x1F07B1};
  expected.insert(expected.end(), kSetUp.begin(), kSetUp.end());
  expected.insert(expected.end(), {kJetOn, 0x1F07B1});
  EXPECT_EQ(out.Messages(), expected);
}

}  // namespace
