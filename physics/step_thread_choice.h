// StepThreadChoice: whether the world step shares its next frame among its threads, chosen from the wall
// time that frames took each way. On a quiet machine sharing pays; when other programs take the cores
// the helpers run on, the calling thread waits for the rounds a helper holds, and stepping alone is
// faster. Every thread count gives the same results bit for bit, so the choice changes only the speed.
//
// A trial steps frames in pairs, one frame each way (the order swapped from pair to pair, so that a
// scene growing slower or faster weighs on both alike), and ends when the difference within the pairs
// stands out from their spread, or after kMaxPairs pairs. The faster way is then kept for a stretch of
// frames before the next trial: the stretch doubles, up to kLongestStretch, each time a trial confirms
// the choice, and starts again from kShortestStretch when one changes it. A trial between two ways far
// apart ends after a few pairs; a long one is between ways close together, which costs little.
#pragma once

class StepThreadChoice {
 public:
  static constexpr int kMinPairs = 3;  // at least 2 for a spread
  static constexpr int kMaxPairs = 12;
  static constexpr int kShortestStretch = 30;   // frames: one second of the program's frames
  static constexpr int kLongestStretch = 300;   // frames: ten seconds

  // Whether the coming frame is to be shared.
  bool ShareNext() const;
  // The wall time of the frame just stepped, in seconds, shared as ShareNext() said before it.
  void Record(double seconds);

 private:
  void EndTrial(bool share);

  bool share_ = true;  // the way kept between trials
  // The trial: frames made of it (-1 between trials), the time of the current pair's first frame, and
  // the sums of the pairs' differences (shared minus alone) and of their squares.
  int trialFrames_ = 0;
  double firstTime_ = 0.0;
  double sum_ = 0.0;
  double squares_ = 0.0;
  int untilTrial_ = 0;  // frames left before the next trial
  int stretch_ = kShortestStretch;
};
