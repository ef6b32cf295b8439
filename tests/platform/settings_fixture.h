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
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
  }

  // The file that SettingsStore() opens inside the temporary folder.
  std::string IniPath() const { return (folder_.path() + "/Vantor3D/Voret.ini").toStdString(); }

  void WriteIni(const std::string& text) const {
    QDir().mkpath(folder_.path() + "/Vantor3D");
    std::ofstream(IniPath(), std::ios::binary) << text;
  }

  QTemporaryDir folder_;
};
