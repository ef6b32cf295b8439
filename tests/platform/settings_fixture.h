// Points the user's settings file at a temporary folder for the life of a test, so that no test reads
// or writes the real ~/.config/Vantor3D/Voret.ini.
#pragma once

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

class TemporarySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Current());
  }

  // The file that SettingsStore() opens inside the temporary folder.
  std::string IniPath() const { return (Current() + "/Vantor3D/Voret.ini").toStdString(); }

  // A new file in a folder of its own: Qt keeps the contents of a settings file it has read and takes a
  // file rewritten within the same second at the same size for the one it read, so each written file
  // gets a path that was never read.
  void WriteIni(const std::string& text) {
    ++generation_;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Current());
    QDir().mkpath(Current() + "/Vantor3D");
    std::ofstream(IniPath(), std::ios::binary) << text;
  }

  QString Current() const { return folder_.path() + "/" + QString::number(generation_); }

  QTemporaryDir folder_;
  int generation_ = 0;
};
