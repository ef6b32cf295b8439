// The user's settings file, standing in for the one registry key the simulator keeps its settings
// under. Values sit at the top level of an INI file (~/.config/Vantor3D/Voret.ini) and are read and
// written with the four value functions below, which keep the registry functions' contract: a failed
// read stores the caller's default, a write reports failure but changes nothing else.
//
// QSettings parses and writes the INI text, but on a private copy of the file: the user's file itself
// is read only when it is a regular file (a FIFO there would stop the start-up for ever) and written
// only through ReplaceFile (base/file_replace.h), never through a link at its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QSettings;
class QTemporaryDir;

class SettingsStore {
 public:
  // The user's settings file: organisation "Vantor3D", application "Voret", INI format.
  SettingsStore();
  // A settings file at an explicit path (the editor's "vte.ini", tests).
  explicit SettingsStore(const std::string& iniPath);
  // Writes pending changes, as Sync does.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // CanRead is false for a file that is not INI, cannot be read or is not a regular file: readers then
  // keep their defaults. CanWrite is false besides for a file or folder that is not ours to write, and
  // for a name that is a link: writers write nothing.
  bool CanRead() const;
  bool CanWrite() const;

  // The raw text of a value, or false when it is missing or is not a single text (a bare list).
  bool ReadText(std::string_view name, std::string& text) const;
  void WriteText(std::string_view name, std::string_view text);
  void Remove(std::string_view name);
  // Writes pending changes to the file; false when that failed, which is told (TellNotWritten) when
  // there were changes. Values another program wrote to the file since it was read are kept, unless
  // this store changed the same ones.
  bool Sync();

  std::string FilePath() const;
  // Says on stderr, once per store, that a change is not written to the user's file and why (the name
  // is a link, or the file cannot be written: neither it nor its folder is ours to write, or the write
  // failed).
  void TellNotWritten() const;

 private:
  // Reads the user's file into the copy when it changed since it was last read; false when it cannot
  // be read.
  bool Refresh();
  // A failed Sync: told when there were changes to write.
  bool NotWritten() const;

  std::string path_;
  std::unique_ptr<QTemporaryDir> folder_;  // holds the private copy
  std::string copyPath_;
  std::unique_ptr<QSettings> settings_;    // on the copy
  bool readable_ = true;
  std::string fileBytes_;  // the user's file as last read or written
  bool changed_ = false;  // values written or removed since the file was last written
  mutable bool toldNotWritten_ = false;
};

// The private copies live in folders of their own in the temporary folder, named with the program's
// process id. A program killed before its clean-up leaves its folder behind: a later start removes
// those whose program is gone (base/private_temp_folder.h).
void RemoveAbandonedSettingsCopies();

// Qt's folder for the user's INI files ($XDG_CONFIG_HOME or ~/.config, or what QSettings::setPath set).
std::string UserIniFolder();

// A number: up to 32 bits, written in decimal. A stored value that is not a whole number that fits in
// 32 bits (signed or unsigned) is treated as missing. The bit pattern is what is kept: a stored -1
// reads as 0xFFFFFFFF.
void ReadRegInt(const SettingsStore& store, std::string_view name, uint32_t& value, uint32_t fallback);
void ReadRegInt(const SettingsStore& store, std::string_view name, int32_t& value, int32_t fallback);
// Text read into a buffer of bufferSize bytes including the terminating zero: a value missing, or
// longer than bufferSize - 1 bytes (UTF-8), is replaced by the fallback. Text after an embedded zero
// byte is cut off, as a C string would be.
void ReadRegString(const SettingsStore& store, std::string_view name, std::string& value,
                   std::size_t bufferSize, std::string_view fallback);
// Both return 0, or kSettingsWriteFailed when the store cannot be written.
constexpr int32_t kSettingsWriteFailed = static_cast<int32_t>(0x80004005u);  // E_FAIL
int32_t WriteRegInt(SettingsStore& store, std::string_view name, uint32_t value);
int32_t WriteRegString(SettingsStore& store, std::string_view name, std::string_view text);
