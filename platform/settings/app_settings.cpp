// Reading and writing the simulator's settings, in the order of the settings file's values.
#include "platform/settings/app_settings.h"

#include <algorithm>

#include "base/float_to_int.h"
#include "platform/settings/settings_store.h"

namespace {

// The flag is its own fallback, so a missing or unparsable value keeps the value the field held
// before; any 32-bit number is taken, not only 0 and 1.
void ReadFlag(const SettingsStore& store, const char* name, int32_t& flag) { ReadRegInt(store, name, flag, flag); }

}  // namespace

void LoadSettings(const SettingsStore& store, AppSettings& s) {
  // Every field, fix-ups included, stays as the caller set it.
  if (!store.CanRead()) return;
  ReadRegInt(store, "Width", s.creationWidth, s.creationWidth);
  ReadRegInt(store, "Height", s.creationHeight, s.creationHeight);
  ReadFlag(store, "Sound", s.soundOn);
  ReadFlag(store, "ShowMeter", s.showFlags.showMeter);
  ReadFlag(store, "ShowRegulation", s.showFlags.showRegulation);
  ReadFlag(store, "ShowShadowFlag", s.showFlags.showShadowFlag);
  ReadFlag(store, "ShowMessage", s.showFlags.showMessage);
  ReadFlag(store, "ShowVariable", s.showFlags.showVariable);
  ReadFlag(store, "ShowCowl", s.showFlags.showCowl);
  ReadFlag(store, "ShowGhost", s.showGhost);
  // Each key name must match the one SaveSettings writes; a renamed key loses the value already in
  // existing files.
  ReadRegInt(store, "LimidFPS", s.frameInterval, s.frameInterval);
  ReadFlag(store, "TextureAlpha", s.showFlags.textureAlpha);
  ReadFlag(store, "BackFaces", s.showBackFaces);
  ReadFlag(store, "ShowDustFlag", s.showFlags.showDustFlag);
  ReadFlag(store, "DitherFlag", s.showFlags.ditherFlag);
  // The fog level is stored as a whole number of metres and read back as an unsigned one.
  uint32_t fog = 0;
  // The stored bits are read as unsigned: a stored -1 becomes 4294967295 and clamps to 4800, and a
  // stored 100 clamps to 300.
  ReadRegInt(store, "FogLevel", fog, FloatToInt<uint32_t>(s.fogLevel));
  s.fogLevel = std::clamp(static_cast<float>(fog), kMinFogLevel, kMaxFogLevel);
  // The copy keeps the fallback from viewing the very string that ReadRegString assigns to.
  ReadRegString(store, "CurrWorkDir", s.currentDir, kCurrentDirBufferSize, std::string(s.currentDir));
  // These fall back to the built-in names, not the current values: a stored player name of 32
  // bytes or more gives "Player".
  ReadRegString(store, "SessionName", s.sessionName, kSessionNameBufferSize, kDefaultSessionName);
  ReadRegString(store, "PlayerName", s.playerName, kPlayerNameBufferSize, kDefaultPlayerName);
  ReadRegString(store, "HostName", s.hostName, kHostNameBufferSize, kDefaultHostName);
  ReadRegInt(store, "PortNo", s.portNo, s.portNo);

  // A stored empty text reads as valid, so it is replaced here.
  if (s.sessionName.empty()) s.sessionName = kDefaultSessionName;
  if (s.playerName.empty()) s.playerName = kDefaultPlayerName;
  if (s.hostName.empty()) s.hostName = kDefaultHostName;
  // A stored -1 reads as 4294967295 and, like 0, gives port 2345.
  if (s.portNo == 0 || s.portNo > kMaxPortNo) s.portNo = kDefaultPortNo;
  // Stored sizes are unsigned: 100 becomes 160, and a stored -1 becomes 16384.
  s.creationWidth = std::clamp(s.creationWidth, kMinCreationWidth, kMaxCreationWidth);
  s.creationHeight = std::clamp(s.creationHeight, kMinCreationHeight, kMaxCreationHeight);
  // Only an upper bound, so 0 (no limit) stays.
  s.frameInterval = std::min(s.frameInterval, kMaxFrameInterval);
}

void SaveSettings(SettingsStore& store, const AppSettings& s) {
  // The user is told once and nothing is written.
  if (!store.CanWrite()) {
    store.TellNotWritten();
    return;
  }
  WriteRegInt(store, "Width", s.creationWidth);
  WriteRegInt(store, "Height", s.creationHeight);
  // A negative flag is written as its 32-bit pattern, which reads back as the same int32_t: -1 is
  // stored as 4294967295.
  WriteRegInt(store, "Sound", static_cast<uint32_t>(s.soundOn));
  WriteRegInt(store, "ShowMeter", static_cast<uint32_t>(s.showFlags.showMeter));
  WriteRegInt(store, "ShowRegulation", static_cast<uint32_t>(s.showFlags.showRegulation));
  WriteRegInt(store, "ShowShadowFlag", static_cast<uint32_t>(s.showFlags.showShadowFlag));
  WriteRegInt(store, "ShowMessage", static_cast<uint32_t>(s.showFlags.showMessage));
  WriteRegInt(store, "ShowVariable", static_cast<uint32_t>(s.showFlags.showVariable));
  WriteRegInt(store, "ShowCowl", static_cast<uint32_t>(s.showFlags.showCowl));
  WriteRegInt(store, "ShowGhost", static_cast<uint32_t>(s.showGhost));
  WriteRegInt(store, "LimidFPS", s.frameInterval);
  WriteRegInt(store, "TextureAlpha", static_cast<uint32_t>(s.showFlags.textureAlpha));
  WriteRegInt(store, "BackFaces", static_cast<uint32_t>(s.showBackFaces));
  WriteRegInt(store, "ShowDustFlag", static_cast<uint32_t>(s.showFlags.showDustFlag));
  WriteRegInt(store, "DitherFlag", static_cast<uint32_t>(s.showFlags.ditherFlag));
  // Saved in whole metres; LoadSettings clamps whatever comes back.
  WriteRegInt(store, "FogLevel", FloatToInt<uint32_t>(s.fogLevel));
  WriteRegString(store, "CurrWorkDir", s.currentDir);
  WriteRegString(store, "SessionName", s.sessionName);
  WriteRegString(store, "PlayerName", s.playerName);
  WriteRegString(store, "HostName", s.hostName);
  WriteRegInt(store, "PortNo", s.portNo);
  // The writes above change only the store's private copy; Sync puts them into the user's file and
  // tells the user when it cannot.
  store.Sync();
}
