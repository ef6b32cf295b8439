// The settings file of the editor, on QSettings in INI form.
#include "editor/editor_options.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include "editor/number_text.h"

namespace vte {

namespace {
constexpr const char* kKey = "OPTION/CODESTYLE";
constexpr const char* kMissing = "ERROR";
}  // namespace

int CodeStyleFromText(std::string_view text) {
  const double value = ValNumber(text);
  return value == 2 ? 2 : 1;
}

std::string SettingsFilePath(const std::string& programDir, const std::string& configDir) {
  const QString inProgram = QDir(QString::fromStdString(programDir)).filePath(kSettingsFileName);
  const QFileInfo folder(QString::fromStdString(programDir));
  const QFileInfo file(inProgram);
  if (folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable())) return inProgram.toStdString();
  return QDir(QString::fromStdString(configDir)).filePath(kSettingsFileName).toStdString();
}

std::string UserConfigFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Vantor3D").toStdString();
}

int ReadCodeStyle(const std::string& iniPath) {
  if (!QFileInfo::exists(QString::fromStdString(iniPath))) return 1;
  QSettings settings(QString::fromStdString(iniPath), QSettings::IniFormat);
  const QString text = settings.value(kKey, kMissing).toString();
  if (text == kMissing) return 1;
  return CodeStyleFromText(text.toStdString());
}

bool WriteCodeStyle(const std::string& iniPath, int style) {
  QDir().mkpath(QFileInfo(QString::fromStdString(iniPath)).absolutePath());
  QSettings settings(QString::fromStdString(iniPath), QSettings::IniFormat);
  settings.setValue(kKey, QString::number(style));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace vte
