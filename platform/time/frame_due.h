// The frame loop's decision, made each time the event queue is empty: wait for events, sleep until
// the next frame is due, or start a frame. A pure function so that every case can be tested.
#pragma once

#include <cstdint>

struct FrameLoopInput {
  std::uint32_t now = 0;             // Clock::Milliseconds()
  std::uint32_t lastFrameStart = 0;  // when the last frame interval started
  std::uint32_t frameInterval = 33;  // milliseconds between frame starts; 0 = no limit
  bool active = true;                // window shown (a minimised simulator stays active)
  bool ready = true;                 // device usable
  std::uint32_t pauseDepth = 0;      // nested pauses in force
  std::uint32_t modalDepth = 0;      // modal boxes or dialogs open
};

enum class FrameAction {
  WaitForEvents,  // inactive: block until an event arrives, no frame
  Sleep,          // not yet due: sleep for sleepMs (or until an event arrives)
  StartInterval,  // due, but paused, not ready or inside a modal loop: a new interval, no frame
  RunFrame,       // due: a new interval and one frame
};

struct FrameDecision {
  FrameAction action = FrameAction::WaitForEvents;
  std::uint32_t sleepMs = 0;
  std::uint32_t lastFrameStart = 0;  // the value to keep for the next decision
};

FrameDecision DecideFrame(const FrameLoopInput& in);
