/*
 * Appends every Open, Close and message to calls in order; Open answers openSucceeds, and a
 * message is recorded whether or not the output is open.
 */
#include "platform/sound/recording_midi_out.h"

bool RecordingMidiOut::Open() {
  calls.push_back({CallKind::kOpen, 0});
  open_ = openSucceeds;
  return open_;
}

void RecordingMidiOut::Close() {
  calls.push_back({CallKind::kClose, 0});
  open_ = false;
}

void RecordingMidiOut::ShortMessage(std::uint32_t word) {
  calls.push_back({CallKind::kMessage, word});
}

std::vector<std::uint32_t> RecordingMidiOut::Messages() const {
  std::vector<std::uint32_t> words;
  for (const Call& call : calls) {
    if (call.kind == CallKind::kMessage) words.push_back(call.word);
  }
  return words;
}
