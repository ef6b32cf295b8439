#include "platform/sound/fluid_synth_midi_out.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kSoundFontPaths[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// Sound servers to try, in order. JACK is left out on purpose: its client may start a server.
constexpr const char* kAudioDrivers[] = {"pulseaudio", "alsa"};

// Frames per call into the synthesiser while rendering; keeps the length well inside an int.
constexpr std::size_t kRenderChunkFrames = 4096;

// ALSA without a sound card fills stderr with its own complaints before it fails; a machine whose
// kernel has no playback device (no /dev/snd/pcmC*p node) is not worth asking.
bool HasAlsaPlaybackDevice() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/snd", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p")) return true;
  }
  return false;
}

// FluidSynth logs to stderr by default; a machine without sound is normal here, not worth a line.
void SilenceFluidSynthLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
  });
}

}  // namespace

struct FluidSynthMidiOut::Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;

  Synth() = default;
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;
  // The driver's thread pulls from the synthesiser, so it goes first.
  ~Synth() {
    if (driver != nullptr) delete_fluid_audio_driver(driver);
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

FluidSynthMidiOut::FluidSynthMidiOut(Options options) : options_(std::move(options)) {
  SilenceFluidSynthLog();
}

FluidSynthMidiOut::~FluidSynthMidiOut() = default;

bool FluidSynthMidiOut::Open() {
  Close();
  if (options_.soundFont.empty()) return false;

  auto synth = std::make_unique<Synth>();
  synth->settings = new_fluid_settings();
  if (synth->settings == nullptr) return false;
  fluid_settings_setnum(synth->settings, "synth.sample-rate", options_.sampleRate);
  // Locking the samples into memory needs a privilege we do not have, and one render thread is enough.
  fluid_settings_setint(synth->settings, "synth.lock-memory", 0);
  fluid_settings_setint(synth->settings, "synth.cpu-cores", 1);
  fluid_settings_setint(synth->settings, "midi.autoconnect", 0);
  // The library's default gain of 0.2 leaves room for dozens of voices; ours are a jet tone, a dust
  // noise and two drums, and a full-velocity drum peaks below half scale at 1.
  fluid_settings_setnum(synth->settings, "synth.gain", 1.0);

  synth->synth = new_fluid_synth(synth->settings);
  if (synth->synth == nullptr) return false;
  if (fluid_synth_sfload(synth->synth, options_.soundFont.c_str(), 1) == FLUID_FAILED) return false;

  if (options_.playToAudioDevice) {
    for (const char* name : kAudioDrivers) {
      if (std::string_view(name) == "alsa" && !HasAlsaPlaybackDevice()) continue;
      fluid_settings_setstr(synth->settings, "audio.driver", name);
      synth->driver = new_fluid_audio_driver(synth->settings, synth->synth);
      if (synth->driver != nullptr) break;
    }
    if (synth->driver == nullptr) return false;
  }
  synth_ = std::move(synth);
  return true;
}

void FluidSynthMidiOut::Close() { synth_.reset(); }

void FluidSynthMidiOut::ShortMessage(std::uint32_t word) {
  if (synth_ == nullptr) return;
  const int status = static_cast<int>(word & 0xFF);
  const int data1 = static_cast<int>(word >> 8 & 0xFF);
  const int data2 = static_cast<int>(word >> 16 & 0xFF);
  if (status < 0x80 || data1 > 0x7F) return;
  const int channel = status & 0x0F;
  fluid_synth_t* synth = synth_->synth;
  switch (status & 0xF0) {
    case 0x80:
      if (data2 <= 0x7F) fluid_synth_noteoff(synth, channel, data1);
      break;
    case 0x90:  // velocity 0 is a note-off
      if (data2 <= 0x7F) fluid_synth_noteon(synth, channel, data1, data2);
      break;
    case 0xB0:
      if (data2 <= 0x7F) fluid_synth_cc(synth, channel, data1, data2);
      break;
    case 0xC0:  // one data byte; the third byte of the word is not part of the message
      fluid_synth_program_change(synth, channel, data1);
      break;
    default:
      break;
  }
}

bool FluidSynthMidiOut::Render(std::span<float> samples) {
  if (synth_ == nullptr || options_.playToAudioDevice) return false;
  std::size_t frames = samples.size() / 2;
  float* out = samples.data();
  while (frames > 0) {
    const std::size_t chunk = std::min(frames, kRenderChunkFrames);
    if (fluid_synth_write_float(synth_->synth, static_cast<int>(chunk), out, 0, 2, out, 1, 2) != FLUID_OK) {
      return false;
    }
    out += 2 * chunk;
    frames -= chunk;
  }
  return true;
}

std::string FindGeneralMidiSoundFont() {
  for (const char* path : kSoundFontPaths) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}
