// The simulator's sound: a held jet tone while the model's jets, wheels and arms work, a noise whose
// loudness follows the flying dust, and a drum hit when the model's core strikes something. It is a
// handful of General MIDI messages to one MidiOut; the synthesiser does the rest. Main thread only.
#pragma once

#include "platform/midi_out.h"

// How loud the flying dust is in one drawn frame. The particle pass adds the life of every dust
// particle that is alive (life > 0) while it gathers them.
struct DustLoudness {
  bool loud = false;         // some particle's life exceeds 0.6
  float largestLife = 0.6f;  // the largest such life

  void Add(float life);
};

class Sound {
 public:
  // `soundOn` is the Sound setting as loaded; the output stays closed until SetSoundOn opens it.
  Sound(MidiOut& out, bool soundOn);
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // The Sound setting, which the settings store saves at exit.
  bool SoundOn() const { return soundOn_; }
  // Sets the Sound setting. On (re)opens the output, closing it first when open, and sends the
  // set-up messages; a failed opening leaves the output closed and every sound step silent, with no
  // word to the user. Off closes the output. Start-up calls it with the loaded setting, the Sound
  // command with the setting flipped, Reset Setting with true when the setting is off.
  void SetSoundOn(bool on);
  // Final clean-up: closes the output and keeps the setting. No note-off goes out first.
  void Close();

  // The jet note, once per running frame after the actuators, from the frame's jet total.
  void UpdateJetNote(float jetTotal);
  // The drum notes, once per running frame after the world step, from model 0's core: its contact
  // count in the last sub-step and the largest contact impulse of the frame.
  void UpdateImpact(int contactCount, float largestImpulse);
  // The dust noise's volume, once per drawn frame while dust is drawn; not called while it is hidden,
  // so the noise keeps the volume it had.
  void UpdateDustVolume(const DustLoudness& dust);

 private:
  void Open();
  // Every message goes out only while the output is open and the Sound setting is on.
  void Send(std::uint32_t word);

  MidiOut& out_;
  bool soundOn_;
  bool jetNoteOn_ = false;  // the jet note sounds
  int impactHold_ = 0;      // frames to wait before the next drum notes
  int dustVolume_ = 0;      // the dust volume last sent
};
