#include "platform/sound/fluid_synth_midi_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kSampleRate = 44100.0;
// Quieter than 16-bit rounding: nothing sounds.
constexpr float kSilence = 1.0f / 65536.0f;

// The simulator's set-up: jet tone and dust noise programs, dust volume 0, the held dust note.
const std::uint32_t kSetUp[] = {0x7DC0, 0x7EC1, 0x0007B1, 0x3F4691};
constexpr std::uint32_t kJetOn = 0x1F5090;

// Renders `seconds` of sound and returns its peak amplitude.
float RenderPeak(FluidSynthMidiOut& out, double seconds) {
  std::vector<float> samples(2 * static_cast<std::size_t>(seconds * kSampleRate));
  EXPECT_TRUE(out.Render(samples));
  float peak = 0.0f;
  for (float sample : samples) peak = std::max(peak, std::fabs(sample));
  return peak;
}

class FluidSynthMidiOutTest : public testing::Test {
 protected:
  void SetUp() override {
    soundFont = FindGeneralMidiSoundFont();
    if (soundFont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  }

  FluidSynthMidiOut::Options Offline() const { return {soundFont, false, kSampleRate}; }

  std::string soundFont;
};

TEST_F(FluidSynthMidiOutTest, SetUpIsSilentAndTheJetIsHeard) {
  FluidSynthMidiOut out(Offline());
  ASSERT_TRUE(out.Open());
  for (std::uint32_t word : kSetUp) out.ShortMessage(word);
  EXPECT_LT(RenderPeak(out, 0.25), kSilence);  // the dust note is held at volume 0

  out.ShortMessage(kJetOn);
  EXPECT_GT(RenderPeak(out, 0.5), 0.001f);  // the helicopter tone swells in over a second

  // Closing stops it; a new opening starts from silence.
  out.Close();
  EXPECT_FALSE(out.IsOpen());
  std::vector<float> samples(256);
  EXPECT_FALSE(out.Render(samples));
  ASSERT_TRUE(out.Open());
  EXPECT_LT(RenderPeak(out, 0.1), kSilence);
}

TEST(FluidSynthMidiOut, StaysClosedAndQuietWithoutASoundFont) {
  for (const char* path : {"", "/nonexistent/none.sf2"}) {
    SCOPED_TRACE(path);
    FluidSynthMidiOut out({path, false, kSampleRate});
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.IsOpen());
    out.ShortMessage(kJetOn);
    std::vector<float> samples(256);
    EXPECT_FALSE(out.Render(samples));
  }
}

}  // namespace
