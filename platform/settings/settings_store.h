// The user's settings file, standing in for the one registry key the simulator keeps its settings
// under. Values sit at the top level of an INI file (~/.config/Vantor3D/Voret.ini) and are read and
// written with the four value functions below, which keep the registry functions' contract: a failed
// read stores the caller's default, a write reports failure but changes nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QSettings;

class SettingsStore {
 public:
  // The user's settings file: organisation "Vantor3D", application "Voret", INI format.
  SettingsStore();
  // A settings file at an explicit path (the editor's "vte.ini", tests).
  explicit SettingsStore(const std::string& iniPath);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // CanRead is false for a file that is not INI or cannot be read: readers then keep their defaults.
  // CanWrite is false besides for a file or folder that is not ours to write: writers write nothing.
  bool CanRead() const;
  bool CanWrite() const;

  // The raw text of a value, or false when it is missing or is not a single text (a bare list).
  bool ReadText(std::string_view name, std::string& text) const;
  void WriteText(std::string_view name, std::string_view text);
  void Remove(std::string_view name);
  // Writes pending changes to the file; false when that failed.
  bool Sync();

  std::string FilePath() const;

 private:
  std::unique_ptr<QSettings> settings_;
};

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
