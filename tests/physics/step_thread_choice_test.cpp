// The choice of sharing frames, fed frame times made up here: the frames it shares must cost at most
// a twentieth more than the faster way would have, once it has had its first trial and again soon after
// the faster way changes, though the times scatter and now and then a frame takes several times as
// long (the step's thread lost its core for a while).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "physics/step_thread_choice.h"

namespace {

constexpr int kFrames = 3000;
// Frames left to the first trial, and to the trial after a change of the faster way.
constexpr int kSettle = StepThreadChoice::kLongestStretch + 2 * StepThreadChoice::kMaxPairs;

struct ChoiceCase {
  const char* name;
  double shared;        // milliseconds of a shared frame
  double alone;         // of a frame not shared
  int changeAt;         // from this frame on the two are swapped (kFrames: never)
  int spikeEvery;       // about one frame in this many takes four times as long (0: none)
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// A small generator of its own, so that the made-up times are the same everywhere.
struct Scatter {
  std::uint32_t state = 12345u;
  double Next() {  // in [0, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 4294967296.0;
  }
};

class StepThreadChoiceCases : public testing::TestWithParam<ChoiceCase> {};

TEST_P(StepThreadChoiceCases, CostsLittleMoreThanTheFasterWay) {
  const ChoiceCase& c = GetParam();
  StepThreadChoice choice;
  Scatter scatter;
  // Time taken and the faster way's time, before the change and after it (from kSettle frames on).
  double taken[2] = {}, best[2] = {};
  for (int frame = 0; frame < kFrames; ++frame) {
    const bool swapped = frame >= c.changeAt;
    const double shared = swapped ? c.alone : c.shared;
    const double alone = swapped ? c.shared : c.alone;
    const bool share = choice.ShareNext();
    double factor = 0.7 + 0.6 * scatter.Next();
    if (c.spikeEvery > 0 && scatter.Next() * c.spikeEvery < 1.0) factor *= 4.0;
    const double ms = (share ? shared : alone) * factor;
    choice.Record(ms / 1000.0);
    const int part = swapped ? 1 : 0;
    const int from = swapped ? c.changeAt + kSettle : kSettle;
    if (frame < from) continue;
    taken[part] += ms;
    best[part] += (shared < alone ? shared : alone) * factor;
  }
  EXPECT_LE(taken[0], 1.05 * best[0]);
  if (c.changeAt < kFrames) {
    EXPECT_LE(taken[1], 1.05 * best[1]);
  }
}

const ChoiceCase kChoiceCases[] = {
    {"SharingPays", 10.0, 14.0, kFrames, 0},
    {"SharingCosts", 16.0, 10.0, kFrames, 0},
    {"SharingPaysLittle", 10.0, 11.0, kFrames, 0},
    {"SharingCostsLittle", 11.0, 10.0, kFrames, 0},
    {"SharingPaysWithSpikes", 10.0, 13.0, kFrames, 15},
    {"SharingCostsWithSpikes", 15.0, 10.0, kFrames, 15},
    {"TheMachineGetsBusy", 10.0, 14.0, 1200, 15},
    {"TheMachineGetsQuiet", 16.0, 10.0, 1200, 15},
};

INSTANTIATE_TEST_SUITE_P(Timings, StepThreadChoiceCases, testing::ValuesIn(kChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
