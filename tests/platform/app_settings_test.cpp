/*
 * Tests loading and saving the program's settings through SettingsStore, in a temporary settings
 * location given by TemporarySettingsTest. LoadSettings fills an AppSettings from the store,
 * keeping each built-in value when a stored one is missing, malformed or out of range, and
 * clamping sizes, frame interval and fog. SaveSettings writes every value back as key=value lines
 * under [General]. The cases cover first start, a full round trip and the fix-ups made on reading.
 * They also cover stores that cannot be written, a read-only file and a folder path blocked by a
 * regular file, where writes report kSettingsWriteFailed and nothing changes on disk.
 */
#include "platform/settings/app_settings.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/settings/settings_store.h"
#include "tests/platform/settings_fixture.h"

namespace {

// Fixture whose Load writes the given lines under [General] and reads them into fresh settings,
// with currentDir preset so that a rejected folder shows up as that preset.
class AppSettingsTest : public TemporarySettingsTest {
 protected:
  AppSettings Load(const std::string& ini) {
    WriteIni("[General]\n" + ini);
    SettingsStore store;
    AppSettings settings;
    // Set before loading because this value is what a rejected CurrWorkDir leaves in place.
    settings.currentDir = "/opt/vantor/Data";
    LoadSettings(store, settings);
    return settings;
  }
};

TEST_F(AppSettingsTest, StoreLivesUnderTheOrganisationAndApplicationName) {
  SettingsStore store;
  // The store's file is the one the fixture creates and inspects, so every other test reads and
  // writes that path.
  EXPECT_EQ(store.FilePath(), IniPath());
}

TEST_F(AppSettingsTest, FirstStartKeepsBuiltInValuesAndWritesEveryValue) {
  AppSettings settings;
  settings.currentDir = "/opt/vantor/Data";
  {
    SettingsStore store;
    // Nothing is stored yet, so each field keeps its built-in value.
    LoadSettings(store, settings);
    EXPECT_EQ(settings.creationWidth, 640u);
    EXPECT_EQ(settings.creationHeight, 480u);
    EXPECT_EQ(settings.frameInterval, 33u);
    EXPECT_EQ(settings.fogLevel, 600.0f);
    EXPECT_EQ(settings.currentDir, "/opt/vantor/Data");
    EXPECT_EQ(settings.sessionName, "Vantor");
    EXPECT_EQ(settings.playerName, "Player");
    EXPECT_EQ(settings.hostName, "localhost");
    EXPECT_EQ(settings.portNo, 2345u);
    EXPECT_EQ(settings.soundOn, 1);
    EXPECT_EQ(settings.showGhost, 0);
    EXPECT_EQ(settings.showBackFaces, 0);
    EXPECT_EQ(settings.showFlags.ditherFlag, 1);
    SaveSettings(store, settings);
  }
  std::ifstream file(IniPath());
  std::stringstream text;
  text << file.rdbuf();
  // Each key must appear as a whole line ending in a newline, so Width=640 cannot match inside
  // Width=6400.
  for (const char* line : {"Width=640", "Height=480", "Sound=1", "ShowMeter=1", "ShowRegulation=1",
                           "ShowShadowFlag=1", "ShowMessage=1", "ShowVariable=1", "ShowCowl=1",
                           "ShowGhost=0", "LimidFPS=33", "TextureAlpha=1", "BackFaces=0", "ShowDustFlag=1",
                           "DitherFlag=1", "FogLevel=600", "CurrWorkDir=/opt/vantor/Data",
                           "SessionName=Vantor", "PlayerName=Player", "HostName=localhost", "PortNo=2345"}) {
    EXPECT_NE(text.str().find(std::string(line) + "\n"), std::string::npos) << line;
  }
}

TEST_F(AppSettingsTest, RoundTripKeepsEveryValue) {
  AppSettings saved;
  saved.creationWidth = 1024;
  saved.creationHeight = 700;
  saved.soundOn = 0;
  // Alternating flags catch any two flags that are read or written under each other's keys.
  saved.showFlags = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  saved.showGhost = 1;
  // 0 turns the frame limit off and must survive the trip rather than be replaced by the default
  // 33.
  saved.frameInterval = 0;
  saved.showBackFaces = 1;
  saved.fogLevel = 4800.0f;
  saved.currentDir = "/home/ann/models, old";  // a comma must not turn the value into a list
  saved.sessionName = "Race night";
  saved.playerName = std::string(31, 'p');  // the longest name that fits
  saved.hostName = "192.168.1.20";
  saved.portNo = 40000;
  {
    SettingsStore store;
    SaveSettings(store, saved);
  }
  SettingsStore store;
  AppSettings loaded;
  LoadSettings(store, loaded);
  EXPECT_EQ(loaded.creationWidth, 1024u);
  EXPECT_EQ(loaded.creationHeight, 700u);
  EXPECT_EQ(loaded.soundOn, 0);
  EXPECT_EQ(loaded.showFlags.showMeter, 0);
  EXPECT_EQ(loaded.showFlags.showRegulation, 1);
  EXPECT_EQ(loaded.showFlags.showMessage, 0);
  EXPECT_EQ(loaded.showFlags.showVariable, 1);
  EXPECT_EQ(loaded.showFlags.showCowl, 0);
  EXPECT_EQ(loaded.showFlags.textureAlpha, 1);
  EXPECT_EQ(loaded.showFlags.showShadowFlag, 0);
  EXPECT_EQ(loaded.showFlags.showDustFlag, 1);
  EXPECT_EQ(loaded.showFlags.ditherFlag, 0);
  EXPECT_EQ(loaded.showGhost, 1);
  EXPECT_EQ(loaded.frameInterval, 0u);
  EXPECT_EQ(loaded.showBackFaces, 1);
  EXPECT_EQ(loaded.fogLevel, 4800.0f);
  EXPECT_EQ(loaded.currentDir, saved.currentDir);
  EXPECT_EQ(loaded.sessionName, "Race night");
  EXPECT_EQ(loaded.playerName, saved.playerName);
  EXPECT_EQ(loaded.hostName, "192.168.1.20");
  EXPECT_EQ(loaded.portNo, 40000u);
}

// Each stored value and what the program makes of it.
TEST_F(AppSettingsTest, StoredValuesAreFixedUpOnReading) {
  // Each case supplies the [General] lines to load and a check run on the result; SCOPED_TRACE
  // prints the case name with any failure.
  struct Case {
    const char* name;
    std::string ini;
    void (*check)(const AppSettings&);
  };
  // Limits traced by the cases: width at least 160 and height at least 120, both at most 16384;
  // frame interval at most 1000; fog between 300 and 4800; port 1 to 65535, else 2345; player name
  // up to 31 bytes, session name up to 255; a 260-byte folder falls back; numbers are read as
  // unsigned 32-bit, so -1 and -5 become huge.
  const Case cases[] = {
      {"small window grows to the minimum", "Width=100\nHeight=50\n",
       [](const AppSettings& s) { EXPECT_EQ(s.creationWidth, 160u); EXPECT_EQ(s.creationHeight, 120u); }},
      {"size limits are compared unsigned, so -1 is huge", "Width=-1\nHeight=159\n",
       [](const AppSettings& s) { EXPECT_EQ(s.creationWidth, 16384u); EXPECT_EQ(s.creationHeight, 159u); }},
      {"huge window shrinks to the largest", "Width=100000\nHeight=16385\n",
       [](const AppSettings& s) { EXPECT_EQ(s.creationWidth, 16384u); EXPECT_EQ(s.creationHeight, 16384u); }},
      {"frame limit off", "LimidFPS=0\n", [](const AppSettings& s) { EXPECT_EQ(s.frameInterval, 0u); }},
      {"a frame interval above a second is a second", "LimidFPS=4000000000\n",
       [](const AppSettings& s) { EXPECT_EQ(s.frameInterval, 1000u); }},
      {"fog 1200 kept", "FogLevel=1200\n", [](const AppSettings& s) { EXPECT_EQ(s.fogLevel, 1200.0f); }},
      {"fog 0 raised to the nearest step", "FogLevel=0\n", [](const AppSettings& s) { EXPECT_EQ(s.fogLevel, 300.0f); }},
      {"huge fog lowered to the farthest step", "FogLevel=4294967295\n",
       [](const AppSettings& s) { EXPECT_EQ(s.fogLevel, 4800.0f); }},
      {"negative fog reads unsigned, so it is huge", "FogLevel=-5\n",
       [](const AppSettings& s) { EXPECT_EQ(s.fogLevel, 4800.0f); }},
      {"port 0 becomes the default", "PortNo=0\n", [](const AppSettings& s) { EXPECT_EQ(s.portNo, 2345u); }},
      {"port 65535 is kept", "PortNo=65535\n", [](const AppSettings& s) { EXPECT_EQ(s.portNo, 65535u); }},
      {"a port beyond 16 bits becomes the default", "PortNo=65536\n",
       [](const AppSettings& s) { EXPECT_EQ(s.portNo, 2345u); }},
      {"wrong type: text where a flag belongs keeps the flag", "Sound=loud\nShowMeter=\n",
       [](const AppSettings& s) { EXPECT_EQ(s.soundOn, 1); EXPECT_EQ(s.showFlags.showMeter, 1); }},
      {"empty names take their defaults", "SessionName=\nPlayerName=\nHostName=\n",
       [](const AppSettings& s) {
         // An empty value counts as missing, so each name falls back.
         EXPECT_EQ(s.sessionName, "Vantor");
         EXPECT_EQ(s.playerName, "Player");
         EXPECT_EQ(s.hostName, "localhost");
       }},
      {"a 31-character player name fits (colour suffix included)", "PlayerName=" + std::string(24, 'p') + "#FF8000\n",
       [](const AppSettings& s) { EXPECT_EQ(s.playerName, std::string(24, 'p') + "#FF8000"); }},
      {"a 32-character player name falls back", "PlayerName=" + std::string(32, 'p') + "\n",
       [](const AppSettings& s) { EXPECT_EQ(s.playerName, "Player"); }},
      {"the limit counts bytes, not characters", "PlayerName=\"" + [] { std::string t; for (int i = 0; i < 16; ++i) t += "\\x00e9"; return t; }() + "\"\n",
       [](const AppSettings& s) { EXPECT_EQ(s.playerName, "Player"); }},
      {"a folder too long for its buffer falls back", "CurrWorkDir=/" + std::string(259, 'd') + "\n",
       [](const AppSettings& s) { EXPECT_EQ(s.currentDir, "/opt/vantor/Data"); }},
      {"a session name of 255 bytes fits", "SessionName=" + std::string(255, 's') + "\n",
       [](const AppSettings& s) { EXPECT_EQ(s.sessionName.size(), 255u); }},
      {"a session name of 256 bytes falls back", "SessionName=" + std::string(256, 's') + "\n",
       [](const AppSettings& s) { EXPECT_EQ(s.sessionName, "Vantor"); }},
      {"a number that is not one keeps the built-in value", "Width=wide\nPortNo=12x\nLimidFPS=4294967296\n",
       [](const AppSettings& s) {
         // Partly numeric text such as 12x, and a value one past the 32-bit range, are rejected
         // whole rather than cut down or wrapped.
         EXPECT_EQ(s.creationWidth, 640u);
         EXPECT_EQ(s.portNo, 2345u);
         EXPECT_EQ(s.frameInterval, 33u);
       }},
      {"a bare list is not a value", "HostName=a,b\n", [](const AppSettings& s) { EXPECT_EQ(s.hostName, "localhost"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Load rewrites the file for each case, so no case sees another's values.
    c.check(Load(c.ini));
  }
}

TEST_F(AppSettingsTest, FogSetInTheDialogIsWrittenBack) {
  AppSettings settings;
  settings.fogLevel = 4800.0f;
  {
    SettingsStore store;
    SaveSettings(store, settings);
  }
  SettingsStore store;
  // fog starts at 0, so only a successful read can make it 4800.
  uint32_t fog = 0;
  ReadRegInt(store, "FogLevel", fog, 0);
  EXPECT_EQ(fog, 4800u);
}

TEST_F(AppSettingsTest, ReadOnlyFileIsReadButGetsNothingWritten) {
  WriteIni("[General]\nWidth=800\n");
  // Only the owner may read the file now, so opening it for writing fails for any user but root.
  QFile::setPermissions(QString::fromStdString(IniPath()), QFileDevice::ReadOwner);
  AppSettings settings;
  {
    SettingsStore store;
    // File permissions do not bind root: only then is the file writable here, and the store says so.
    if (store.CanWrite()) {
      EXPECT_EQ(geteuid(), 0u);
      // Under root the checks below would not hold, so the test ends here.
      return;
    }
    LoadSettings(store, settings);
    EXPECT_EQ(settings.creationWidth, 800u);
    settings.creationWidth = 1000;
    // SaveSettings gives no result to check; the reload below shows it wrote nothing, while
    // WriteRegInt reports the failure directly.
    SaveSettings(store, settings);
    EXPECT_EQ(WriteRegInt(store, "Width", 1), kSettingsWriteFailed);
  }
  SettingsStore store;
  LoadSettings(store, settings);
  // A fresh store still sees 800, not the 1000 that saving tried to write.
  EXPECT_EQ(settings.creationWidth, 800u);
}

// A settings file that cannot be made at all, for any user, root included: its folder is a regular
// file. Reading gives the built-in values, writing reports the failure, and the file in the way is
// left as it was.
TEST_F(AppSettingsTest, UnwritableLocationKeepsBuiltInValuesAndReportsWrites) {
  // The folder part of the settings path, everything before the last slash, is made a regular
  // file, so the settings file can never be created under it.
  const std::string blocker = IniPath().substr(0, IniPath().rfind('/'));
  // The parent folders are made first so that the blocking file itself can be written.
  QDir().mkpath(Current());
  std::ofstream(blocker, std::ios::binary) << "not a folder";
  AppSettings settings;
  {
    SettingsStore store;
    EXPECT_FALSE(store.CanWrite());
    LoadSettings(store, settings);
    // Reading from a store that cannot exist keeps the built-in width.
    EXPECT_EQ(settings.creationWidth, AppSettings().creationWidth);
    settings.creationWidth = 1000;
    SaveSettings(store, settings);
    EXPECT_EQ(WriteRegInt(store, "Width", 1), kSettingsWriteFailed);
  }
  std::ifstream in(blocker, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Saving must neither replace nor append to the blocking file.
  EXPECT_EQ(text, "not a folder");
}

}  // namespace
