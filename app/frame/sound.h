// The simulator's sound: a held jet tone while the model's jets, wheels and arms work, a noise whose
// loudness follows the flying dust, and a drum hit when the model's core strikes something. It is a
// handful of General MIDI messages to one MidiOut; the synthesiser does the rest. Main thread only.
#pragma once

#include "platform/sound/midi_out.h"

struct Chip;

// How loud the flying dust is in one drawn frame. The particle pass adds the life of every dust
// particle that is alive (life > 0) while it gathers them.
struct DustLoudness {
  bool loud = false;         // some particle's life exceeds 0.6
  float largestLife = 0.6f;  // the largest such life

  void Add(float life);
};

// Where the particle pass reports the dust's loudness.
class DustSound {
 public:
  virtual ~DustSound() = default;
  // Once per drawn frame while dust is drawn; not called while it is hidden, so the noise keeps the
  // volume it had.
  virtual void UpdateDustVolume(const DustLoudness& dust) = 0;
};

// The Sound setting (AppSettings::soundOn) stays with the settings; its users open and close the
// output here: start-up opens it when the setting is 1, the Sound command opens or closes it with the
// flipped setting, Reset Setting opens it when it turns the setting back on, and the final clean-up
// closes it.
class Sound final : public DustSound {
 public:
  explicit Sound(MidiOut& out);
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // (Re)opens the output, closing it first when open, and sends the set-up messages. A failed
  // opening leaves the output closed and every sound step silent, with no word to the user.
  void Open();
  // Closes the output when open. No note-off goes out first.
  void Close();

  // The jet note, once per running frame after the actuators, from the frame's jet total.
  void UpdateJetNote(float jetTotal);
  // The drum notes, once per running frame after the world step, from model 0's core: its contact
  // count in the last sub-step and the largest contact impulse of the frame.
  void UpdateImpact(int contactCount, float largestImpulse);
  // The same read from model 0's core: its own contacts and its tree's largest impulse.
  void UpdateImpact(const Chip& core);
  // The dust noise's volume.
  void UpdateDustVolume(const DustLoudness& dust) override;

 private:
  // Every message goes out only while the output is open.
  void Send(std::uint32_t word);

  MidiOut& out_;
  bool jetNoteOn_ = false;  // the jet note sounds
  int impactHold_ = 0;      // frames to wait before the next drum notes
  int dustVolume_ = 0;      // the dust volume last sent
};
