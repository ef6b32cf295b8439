// The settings file of the editor, an INI file kept by the platform's settings store.
#include "editor/editor_options.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "editor/number_text.h"
#include "platform/settings/settings_store.h"

namespace vte {

namespace {
// Keeps the export brace style in an INI settings file. SettingsFilePath picks the file's place;
// ReadCodeStyle and WriteCodeStyle then go through SettingsStore under one section/key name.
// Reading gives style 1 when the file or the key is missing, or when the value is not the number
// 2.
constexpr const char* kKey = "OPTION/CODESTYLE";
}  // namespace

int CodeStyleFromText(std::string_view text) {
  const double value = ValNumber(text);
  // Only the number 2 gives style 2: "2.0" and " 2" both give 2, while "3" or "x" give 1.
  return value == 2 ? 2 : 1;
}

std::string SettingsFilePath(const std::string& programDir, const std::string& configDir) {
  const QString inProgram = QDir(QString::fromStdString(programDir)).filePath(kSettingsFileName);
  const QFileInfo folder(QString::fromStdString(programDir));
  const QFileInfo file(inProgram);
  // The program folder is chosen only when it is a writable folder and the file there is either
  // absent or writable.
  if (folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable())) return inProgram.toStdString();
  return QDir(QString::fromStdString(configDir)).filePath(kSettingsFileName).toStdString();
}

std::string UserConfigFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Vantor3D").toStdString();
}

int ReadCodeStyle(const std::string& iniPath) {
  if (!QFileInfo::exists(QString::fromStdString(iniPath))) return 1;
  const SettingsStore settings(iniPath);
  std::string text;
  if (!settings.ReadText(kKey, text)) return 1;
  return CodeStyleFromText(text);
}

bool WriteCodeStyle(const std::string& iniPath, int style) {
  SettingsStore settings(iniPath);
  settings.WriteText(kKey, std::to_string(style));
  return settings.Sync();
}

}  // namespace vte
