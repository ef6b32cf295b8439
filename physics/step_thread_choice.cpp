// The choice of sharing the step's frames, from their timings.
#include "physics/step_thread_choice.h"

#include <algorithm>

namespace {

// Frame f of a trial goes the way not kept first in even pairs, second in odd ones.
bool OtherWay(int frame) { return ((frame / 2) % 2 == 0) == (frame % 2 == 0); }

}  // namespace

bool StepThreadChoice::ShareNext() const {
  if (trialFrames_ < 0) return share_;
  return OtherWay(trialFrames_) ? !share_ : share_;
}

void StepThreadChoice::Record(double seconds) {
  if (trialFrames_ < 0) {
    if (--untilTrial_ <= 0) trialFrames_ = 0;
    return;
  }
  const bool shared = ShareNext();
  if (trialFrames_ % 2 == 0) {
    firstTime_ = seconds;
    trialFrames_ += 1;
    return;
  }
  // The pair's difference, shared minus alone: one of its two frames was shared.
  const double difference = shared ? seconds - firstTime_ : firstTime_ - seconds;
  sum_ += difference;
  squares_ += difference * difference;
  trialFrames_ += 1;
  const int pairs = trialFrames_ / 2;
  if (pairs < kMinPairs) return;
  // The mean difference stands out when it is more than twice its standard error.
  const double mean = sum_ / pairs;
  const double variance = std::max(0.0, (squares_ - pairs * mean * mean) / (pairs - 1));
  if (mean * mean * pairs > 4.0 * variance || pairs >= kMaxPairs)
    EndTrial(mean < 0.0 ? true : mean > 0.0 ? false : share_);
}

void StepThreadChoice::EndTrial(bool share) {
  stretch_ = share == share_ ? std::min(2 * stretch_, kLongestStretch) : kShortestStretch;
  share_ = share;
  untilTrial_ = stretch_;
  trialFrames_ = -1;
  sum_ = 0.0;
  squares_ = 0.0;
}
