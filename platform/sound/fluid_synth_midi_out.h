// A MidiOut that renders General MIDI with FluidSynth and a soundfont from the disk, playing through
// the desktop's sound server or, for tests, into buffers that the caller pulls. FluidSynth runs
// quietly: its log is off, and it gets no MIDI driver and no command shell.
#pragma once

#include "platform/sound/midi_out.h"

#include <memory>
#include <span>
#include <string>

class FluidSynthMidiOut : public MidiOut {
 public:
  struct Options {
    std::string soundFont;          // path of the .sf2 file; empty or unreadable: Open fails
    bool playToAudioDevice = true;  // false: nothing plays; Render pulls the samples
    double sampleRate = 44100.0;    // Hz
  };

  explicit FluidSynthMidiOut(Options options);
  ~FluidSynthMidiOut() override;
  FluidSynthMidiOut(const FluidSynthMidiOut&) = delete;
  FluidSynthMidiOut& operator=(const FluidSynthMidiOut&) = delete;

  // Loads the soundfont and, when playing to the audio device, starts the sound server's stream.
  // Fails without a word when either is missing; a device that was open is closed first.
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return synth_ != nullptr; }
  // Plays the channel messages note off, note on, control change and program change; anything else,
  // or a data byte with its top bit set, is dropped.
  void ShortMessage(std::uint32_t word) override;

  // Renders interleaved stereo frames (left, right, left, ...) into `samples` and advances the
  // synthesiser by that many frames. Only while open without the audio device; false otherwise.
  bool Render(std::span<float> samples);

 private:
  struct Synth;

  Options options_;
  std::unique_ptr<Synth> synth_;
};

// The installed General MIDI soundfont (TimGM6mb first, then the system's default), or "" when none.
std::string FindGeneralMidiSoundFont();
