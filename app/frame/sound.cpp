#include "app/frame/sound.h"

#include "physics/chip.h"
#include "base/float_to_int.h"

#include <algorithm>

namespace {

// Channel 1 holds the jet tone, channel 2 the dust noise, channel 10 the General MIDI drums.
constexpr std::uint8_t kJetChannel = 0x0;
constexpr std::uint8_t kDustChannel = 0x1;
constexpr std::uint8_t kDrumChannel = 0x9;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelVolume = 7;  // controller number

constexpr std::uint8_t kHelicopter = 125;   // program of the jet tone
constexpr std::uint8_t kApplause = 126;     // program of the dust noise
constexpr std::uint8_t kJetNote = 80;
constexpr std::uint8_t kJetVelocity = 31;
constexpr std::uint8_t kDustNote = 70;      // held for the whole run; its loudness is the volume
constexpr std::uint8_t kDustVelocity = 63;
constexpr std::uint8_t kBassDrum = 35;
constexpr std::uint8_t kClosedHiHat = 42;

// Sent at every opening, in this order.
constexpr std::uint32_t kSetUp[] = {
    MidiWord(kProgramChange | kJetChannel, kHelicopter),
    MidiWord(kProgramChange | kDustChannel, kApplause),
    MidiWord(kControlChange | kDustChannel, kChannelVolume, 0),
    MidiWord(kNoteOn | kDustChannel, kDustNote, kDustVelocity),
};
constexpr std::uint32_t kJetOn = MidiWord(kNoteOn | kJetChannel, kJetNote, kJetVelocity);
constexpr std::uint32_t kJetOff = MidiWord(kNoteOn | kJetChannel, kJetNote, 0);

// Above this jet total the jet note sounds; exactly at it, it does not.
constexpr float kJetThreshold = 0.1f;
// Dust louder than this life makes the noise audible.
constexpr float kLoudDustLife = 0.6f;
constexpr int kLargestVelocity = 127;
// Velocities up to this stay silent: impulses below 7.5.
constexpr int kSilentVelocity = 2;
// Frames between drum hits: at most every second frame sounds.
constexpr int kImpactHoldFrames = 2;

constexpr std::uint32_t DustVolumeWord(int volume) {
  return MidiWord(kControlChange | kDustChannel, kChannelVolume, static_cast<std::uint8_t>(volume));
}

}  // namespace

void DustLoudness::Add(float life) {
  if (life > kLoudDustLife) {
    loud = true;
    largestLife = std::max(largestLife, life);
  }
}

Sound::Sound(MidiOut& out) : out_(out) {}

void Sound::Open() {
  if (out_.IsOpen()) out_.Close();
  if (!out_.Open()) return;
  // A fresh output has no jet note and the dust noise at volume 0 once set up; the state follows,
  // so a jet or dust that runs across a Sound off and on is heard again.
  jetNoteOn_ = false;
  dustVolume_ = 0;
  for (std::uint32_t word : kSetUp) out_.ShortMessage(word);
}

void Sound::Close() {
  if (out_.IsOpen()) out_.Close();
}

void Sound::Send(std::uint32_t word) {
  if (out_.IsOpen()) out_.ShortMessage(word);
}

void Sound::UpdateJetNote(float jetTotal) {
  if (jetTotal > kJetThreshold) {
    if (!jetNoteOn_) Send(kJetOn);
    jetNoteOn_ = true;
  } else {
    // Sent in every quiet frame, not only when the note sounded.
    Send(kJetOff);
    jetNoteOn_ = false;
  }
}

void Sound::UpdateImpact(int contactCount, float largestImpulse) {
  impactHold_ = std::max(impactHold_ - 1, 0);
  if (contactCount <= 0 || impactHold_ != 0) return;
  // In float, as the impulse is; NaN gives 0 and stays silent.
  const int velocity = std::min(FloatToInt<int>(largestImpulse * 0.33333334f + 0.5f), kLargestVelocity);
  if (velocity <= kSilentVelocity) return;
  Send(MidiWord(kNoteOn | kDrumChannel, kBassDrum, static_cast<std::uint8_t>(velocity)));
  Send(MidiWord(kNoteOn | kDrumChannel, kClosedHiHat, static_cast<std::uint8_t>(2 * velocity / 5)));
  impactHold_ = kImpactHoldFrames;
}

void Sound::UpdateImpact(const Chip& core) { UpdateImpact(core.contactCount, core.largestImpulse); }

void Sound::UpdateDustVolume(const DustLoudness& dust) {
  if (!dust.loud) {
    // Sent in every frame without loud dust.
    Send(DustVolumeWord(0));
    dustVolume_ = 0;
    return;
  }
  // In double, the float 0.6 widened; a life never above 1 keeps the volume within 0..31.
  const int volume =
      FloatToInt<int>((static_cast<double>(dust.largestLife) - static_cast<double>(kLoudDustLife)) * 79.0);
  if (volume != dustVolume_) {
    Send(DustVolumeWord(volume));
    dustVolume_ = volume;
  }
}
