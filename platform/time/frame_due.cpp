/*
 * Chooses the frame loop's next step from the millisecond reading and the window's state;
 * lastFrameStart moves to now only when an interval is due, whether or not a frame runs.
 */
#include "platform/time/frame_due.h"

FrameDecision DecideFrame(const FrameLoopInput& in) {
  FrameDecision out;
  out.lastFrameStart = in.lastFrameStart;
  if (!in.active) {
    out.action = FrameAction::WaitForEvents;
    return out;
  }
  // Unsigned subtraction: correct across the 32-bit wrap of the millisecond clock.
  const std::uint32_t since = in.now - in.lastFrameStart;
  // With an interval of 0 this test never holds, so every call is due.
  if (since < in.frameInterval) {
    out.action = FrameAction::Sleep;
    out.sleepMs = in.frameInterval - since;
    return out;
  }
  out.lastFrameStart = in.now;
  const bool canRun = in.ready && in.pauseDepth == 0 && in.modalDepth == 0;
  out.action = canRun ? FrameAction::RunFrame : FrameAction::StartInterval;
  return out;
}
