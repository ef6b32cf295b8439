// The settings file on QSettings (INI format) and the value functions over it.
#include "platform/settings/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "base/bounded_file.h"
#include "base/file_replace.h"
#include "base/private_temp_folder.h"

namespace {

// A settings file larger than this is not ours: it is refused as unreadable.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// QSettings takes a file whose size and time are those it last saw for one it has already read. Each
// new copy gets a time of its own, so that QSettings reads it again (and puts its own changes on top).
std::atomic<long> g_CopyGeneration{0};

bool WriteCopy(const std::string& path, const std::string& bytes) {
  if (ReplaceFile(path, bytes) != FileWrite::kOk) return false;
  const timespec time{1000000000 + g_CopyGeneration.fetch_add(1), 0};
  const timespec times[2] = {time, time};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Whether the user's file may be written: a regular file (not a link) we may write, or no file yet in
// a folder we may write (made here when missing, as QSettings did).
bool MayWrite(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) && access(path.c_str(), W_OK) == 0;
  if (errno != ENOENT) return false;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Whole numbers from INT32_MIN to UINT32_MAX, in decimal, with nothing before or after them.
bool ParseNumber(const std::string& text, uint32_t& bits) {
  int64_t number = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // std::from_chars takes no plus sign
  auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || first == last) return false;
  if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  bits = static_cast<uint32_t>(number);
  return true;
}

// The program's name for its private folders ("vantor", "vte3d"; a test program's own).
std::string ProgramName() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? std::string("vantor") : name.toStdString();
}

}  // namespace

void RemoveAbandonedSettingsCopies() { RemoveAbandonedPrivateFolders(QDir::tempPath().toStdString(), ProgramName()); }

std::string UserIniFolder() {
  // Qt keeps this folder without a getter. A QSettings for an organisation that exists nowhere names
  // its file inside it, and finds no file to read.
  static std::atomic<int> probes{0};
  const QString organisation = QStringLiteral("vantor-folder-probe-%1-%2").arg(getpid()).arg(probes.fetch_add(1));
  const QSettings probe(QSettings::IniFormat, QSettings::UserScope, organisation, QStringLiteral("probe"));
  return QFileInfo(QFileInfo(probe.fileName()).absolutePath()).absolutePath().toStdString();
}

SettingsStore::SettingsStore() : SettingsStore(UserIniFolder() + "/Vantor3D/Voret.ini") {}

SettingsStore::SettingsStore(const std::string& iniPath)
    : path_(iniPath), folder_(std::make_unique<QTemporaryDir>(
                                  QString::fromStdString(PrivateFolderTemplate(QDir::tempPath().toStdString(), ProgramName())))) {
  copyPath_ = folder_->filePath(QStringLiteral("settings.ini")).toStdString();
  readable_ = folder_->isValid() && Refresh();
  if (!readable_) fileBytes_.clear();  // nothing of the user's file reaches the copy
  settings_ = std::make_unique<QSettings>(QString::fromStdString(copyPath_), QSettings::IniFormat);
}

SettingsStore::~SettingsStore() { Sync(); }

bool SettingsStore::Refresh() {
  std::string bytes;
  switch (ReadFileBounded(path_, kMaxSettingsBytes, bytes)) {
    case FileRead::kOk: break;
    case FileRead::kTooLarge: return false;
    case FileRead::kCannotOpen: {
      // No file yet is an empty one; a name that is there but cannot be read (not a regular file, a
      // dangling link, no permission) is refused.
      struct stat info {};
      if (lstat(path_.c_str(), &info) == 0 || errno != ENOENT) return false;
      bytes.clear();
      break;
    }
  }
  if (settings_ && bytes == fileBytes_) return true;
  fileBytes_ = std::move(bytes);
  return WriteCopy(copyPath_, fileBytes_);
}

// QSettings reports a file it could not parse as a format error.
bool SettingsStore::CanRead() const { return readable_ && settings_->status() == QSettings::NoError; }

bool SettingsStore::CanWrite() const { return CanRead() && MayWrite(path_); }

bool SettingsStore::ReadText(std::string_view name, std::string& text) const {
  const QVariant value = settings_->value(ToQString(name));
  // An unquoted comma in a hand-edited file makes QSettings read a list; that is not one of our values.
  if (!value.isValid() || value.typeId() != QMetaType::QString) return false;
  text = value.toString().toStdString();
  return true;
}

void SettingsStore::WriteText(std::string_view name, std::string_view text) {
  settings_->setValue(ToQString(name), ToQString(text));
  changed_ = true;
}

void SettingsStore::Remove(std::string_view name) {
  settings_->remove(ToQString(name));
  changed_ = true;
}

bool SettingsStore::NotWritten() const {
  if (changed_) TellNotWritten();
  return false;
}

bool SettingsStore::Sync() {
  // Any step may fail for want of room (a full disk, a file size limit), the private copy's as well as
  // the user's file's.
  if (!CanRead() || !Refresh()) return NotWritten();
  settings_->sync();
  if (settings_->status() != QSettings::NoError) return NotWritten();
  std::string bytes;
  if (ReadFileBounded(copyPath_, kMaxSettingsBytes, bytes) != FileRead::kOk) {
    // QSettings writes no copy while there is nothing to write.
    if (std::filesystem::exists(copyPath_)) return NotWritten();
    bytes.clear();
  }
  if (bytes != fileBytes_) {
    if (!CanWrite() || ReplaceFile(path_, bytes) != FileWrite::kOk) return NotWritten();
    fileBytes_ = std::move(bytes);
  }
  changed_ = false;
  return true;
}

std::string SettingsStore::FilePath() const { return path_; }

void SettingsStore::TellNotWritten() const {
  if (toldNotWritten_) return;
  toldNotWritten_ = true;
  struct stat info {};
  const bool link = lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  std::fprintf(stderr, "settings file %s %s\n", path_.c_str(),
               link ? "is a link: the settings are not written back to it" : "cannot be written: the settings are not saved");
}

void ReadRegInt(const SettingsStore& store, std::string_view name, uint32_t& value, uint32_t fallback) {
  std::string text;
  uint32_t bits = 0;
  value = store.ReadText(name, text) && ParseNumber(text, bits) ? bits : fallback;
}

void ReadRegInt(const SettingsStore& store, std::string_view name, int32_t& value, int32_t fallback) {
  uint32_t bits = 0;
  ReadRegInt(store, name, bits, static_cast<uint32_t>(fallback));
  value = static_cast<int32_t>(bits);
}

void ReadRegString(const SettingsStore& store, std::string_view name, std::string& value,
                   std::size_t bufferSize, std::string_view fallback) {
  std::string text;
  if (bufferSize == 0 || !store.ReadText(name, text) || text.size() + 1 > bufferSize) {
    value.assign(fallback.substr(0, bufferSize == 0 ? 0 : bufferSize - 1));
    return;
  }
  value = text.substr(0, text.find('\0'));
}

int32_t WriteRegInt(SettingsStore& store, std::string_view name, uint32_t value) {
  if (!store.CanWrite()) {
    store.TellNotWritten();
    return kSettingsWriteFailed;
  }
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // ten digits always fit
  store.WriteText(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return 0;
}

int32_t WriteRegString(SettingsStore& store, std::string_view name, std::string_view text) {
  if (!store.CanWrite()) {
    store.TellNotWritten();
    return kSettingsWriteFailed;
  }
  store.WriteText(name, text.substr(0, text.find('\0')));
  return 0;
}
