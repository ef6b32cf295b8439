// The keyboard's event filter. Installed on the application, it sees every key event meant for the
// main window before anything else does, including the ShortcutOverride that Qt sends ahead of a key
// press that a menu shortcut would take (Ctrl+O, F3): the press reaches the input devices either way,
// and the shortcut still runs because the filter never consumes an event.
#pragma once

#include <QObject>

#include "platform/input/key_code.h"

class CInputDeviceSet;
class QWidget;

class KeyboardInput : public QObject {
  Q_OBJECT

 public:
  KeyboardInput(CInputDeviceSet& devices, QWidget* window, ScanCodeKind scanCodes);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool InWindow(QObject* watched) const;

  CInputDeviceSet& devices_;
  QWidget* window_;
  ScanCodeKind scanCodes_;
};
