// The simulator's persistent settings: the values read once at start-up and written once at the final
// clean-up, with their built-in values, the fix-ups applied after reading and the limits of each.
#pragma once

#include <cstdint>
#include <string>

class SettingsStore;

// The nine display flags, held together in this order (each 0 or 1 when set by the program).
struct ShowFlags {
  int32_t showMeter = 1;
  int32_t showRegulation = 1;
  int32_t showMessage = 1;
  int32_t showVariable = 1;
  int32_t showCowl = 1;
  int32_t textureAlpha = 1;
  int32_t showShadowFlag = 1;
  int32_t showDustFlag = 1;
  int32_t ditherFlag = 1;
};

// Text limits: the size of each value's buffer including its terminating zero.
constexpr std::size_t kCurrentDirBufferSize = 260;
constexpr std::size_t kSessionNameBufferSize = 256;
// The network session keeps a player name in 32 bytes (31 characters with its colour suffix).
constexpr std::size_t kPlayerNameBufferSize = 32;
constexpr std::size_t kHostNameBufferSize = 256;

constexpr uint32_t kMinCreationWidth = 160;   // client pixels
constexpr uint32_t kMinCreationHeight = 120;  // client pixels
// Larger stored sizes are pulled down to these: no desktop is larger, and the back buffer and its
// read-backs are sized from them.
constexpr uint32_t kMaxCreationWidth = 16384;   // client pixels
constexpr uint32_t kMaxCreationHeight = 16384;  // client pixels
// A longer stored frame interval is pulled down to this: one frame a second at the slowest, so that a
// stray value cannot freeze the window.
constexpr uint32_t kMaxFrameInterval = 1000;  // milliseconds
// A stored port above this names no TCP port and gives the default.
constexpr uint32_t kMaxPortNo = 65535;
// The fog distance (metres, also the far plane) runs over the Setting dialog's steps 300 to 4800.
// A stored value outside them is pulled to the nearer end: 0 would put the far plane in front of
// the near plane, and a huge one would make the water drawing lay out millions of tiles.
constexpr float kMinFogLevel = 300.0f;
constexpr float kMaxFogLevel = 4800.0f;
constexpr uint32_t kDefaultPortNo = 2345;
constexpr const char* kDefaultSessionName = "Vantor";
constexpr const char* kDefaultPlayerName = "Player";
constexpr const char* kDefaultHostName = "localhost";

struct AppSettings {
  uint32_t creationWidth = 640;   // "Width": client width of the window at creation
  uint32_t creationHeight = 480;  // "Height"
  int32_t soundOn = 1;            // "Sound": MIDI output on when 1
  ShowFlags showFlags;
  int32_t showGhost = 0;          // "ShowGhost"
  uint32_t frameInterval = 33;    // "LimidFPS": milliseconds between frame starts, 0 = no limit
  int32_t showBackFaces = 0;      // "BackFaces"
  float fogLevel = 600.0f;        // "FogLevel"
  std::string currentDir;         // "CurrWorkDir": the working folder; the Data folder by default
  std::string sessionName = kDefaultSessionName;  // "SessionName"
  std::string playerName = kDefaultPlayerName;    // "PlayerName"
  std::string hostName = kDefaultHostName;        // "HostName"
  uint32_t portNo = kDefaultPortNo;               // "PortNo"
};

// Reads every value into `settings`, whose fields hold the built-in values beforehand (a missing value
// keeps its field), then applies the fix-ups. A store that cannot be read changes nothing.
void LoadSettings(const SettingsStore& store, AppSettings& settings);
// Writes every value; the caller puts the windowed client size into creationWidth and creationHeight
// first. A store that cannot be written gets nothing, and the user is told so once (on stderr, see
// SettingsStore::TellNotWritten); failures of single writes are ignored.
void SaveSettings(SettingsStore& store, const AppSettings& settings);
