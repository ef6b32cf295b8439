// A MidiOut that plays nothing and records every call, for headless tests of the sound logic.
#pragma once

#include "platform/sound/midi_out.h"

#include <cstdint>
#include <vector>

class RecordingMidiOut : public MidiOut {
 public:
  enum class CallKind { kOpen, kClose, kMessage };
  struct Call {
    CallKind kind;
    std::uint32_t word;  // the message; 0 for open and close
    bool operator==(const Call&) const = default;
  };

  // Every call in order, messages sent while closed included, so that a test sees them too.
  std::vector<Call> calls;
  // What Open answers; false stands for a machine without a sound device.
  bool openSucceeds = true;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void ShortMessage(std::uint32_t word) override;

  // The words of the recorded messages alone, in order.
  std::vector<std::uint32_t> Messages() const;

 private:
  bool open_ = false;
};
