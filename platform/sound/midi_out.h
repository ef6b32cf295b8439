// The MIDI output that the simulator's sound goes through. A short message travels as one 32-bit
// word, status byte in the low byte, then data 1 and data 2 (so 0x3F4691 is note on, channel 2,
// note 70, velocity 63). A backend that cannot open (no audio device, no soundfont) stays closed and
// silent; it never reports to the user.
#pragma once

#include <cstdint>

class MidiOut {
 public:
  virtual ~MidiOut() = default;

  // Opens the output. False leaves it closed; the caller stays silent.
  virtual bool Open() = 0;
  // Closes the output when open. Sounding notes stop with it; no note-off is needed first.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Sends one short message; ignored while closed.
  virtual void ShortMessage(std::uint32_t word) = 0;
};

// Packs a short message into its word.
constexpr std::uint32_t MidiWord(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) {
  return std::uint32_t{status} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16;
}
