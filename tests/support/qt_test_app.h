// One QApplication for a test program, made on first use (with the shared OpenGL contexts the
// devices need).
#pragma once

#include "platform/render/device_factory.h"

#include <QApplication>

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "vantor_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    PrepareGraphicsApplication();
    return new QApplication(argc, argv);
  }();
  return *app;
}
