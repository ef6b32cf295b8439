// One QApplication for the platform tests that need widgets (on Qt's offscreen platform), made the
// first time a test asks for it and kept for the rest of the run.
#pragma once

#include <QApplication>

inline QApplication& TestApplication() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
  }
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}
