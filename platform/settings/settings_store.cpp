// The settings file on QSettings (INI format) and the value functions over it.
#include "platform/settings/settings_store.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <charconv>
#include <limits>

namespace {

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

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Vantor3D"), QStringLiteral("Voret"))) {}

SettingsStore::SettingsStore(const std::string& iniPath)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

// QSettings reports a file it could not parse as a format error and one it could not read as an
// access error.
bool SettingsStore::CanRead() const { return settings_->status() == QSettings::NoError; }

bool SettingsStore::CanWrite() const { return CanRead() && settings_->isWritable(); }

bool SettingsStore::ReadText(std::string_view name, std::string& text) const {
  const QVariant value = settings_->value(ToQString(name));
  // An unquoted comma in a hand-edited file makes QSettings read a list; that is not one of our values.
  if (!value.isValid() || value.typeId() != QMetaType::QString) return false;
  text = value.toString().toStdString();
  return true;
}

void SettingsStore::WriteText(std::string_view name, std::string_view text) {
  settings_->setValue(ToQString(name), ToQString(text));
}

void SettingsStore::Remove(std::string_view name) { settings_->remove(ToQString(name)); }

bool SettingsStore::Sync() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

std::string SettingsStore::FilePath() const { return settings_->fileName().toStdString(); }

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
  if (!store.CanWrite()) return kSettingsWriteFailed;
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // ten digits always fit
  store.WriteText(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return 0;
}

int32_t WriteRegString(SettingsStore& store, std::string_view name, std::string_view text) {
  if (!store.CanWrite()) return kSettingsWriteFailed;
  store.WriteText(name, text.substr(0, text.find('\0')));
  return 0;
}
