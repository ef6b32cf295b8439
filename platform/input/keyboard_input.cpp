#include "platform/input/keyboard_input.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include "platform/input/input_device_set.h"

KeyboardInput::KeyboardInput(CInputDeviceSet& devices, QWidget* window, ScanCodeKind scanCodes)
    : devices_(devices), window_(window), scanCodes_(scanCodes) {}

bool KeyboardInput::InWindow(QObject* watched) const {
  const auto* widget = qobject_cast<QWidget*>(watched);
  return widget != nullptr && widget->window() == window_;
}

bool KeyboardInput::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Key events propagate up the parents of the focus widget, so one press may pass here several
      // times; the device set buffers it once. Auto-repeat is not a new press.
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!InWindow(watched) || key->isAutoRepeat()) break;
      const KeyCode code = KeyCodeFromKeyEvent(*key, scanCodes_);
      if (code == kNoKey) break;
      if (event->type() == QEvent::KeyRelease) {
        devices_.KeyUp(code);
      } else {
        devices_.KeyDown(code);
      }
      break;
    }
    case QEvent::WindowActivate:
      if (watched == window_) devices_.SetForeground(true);
      break;
    case QEvent::WindowDeactivate:
      if (watched == window_) devices_.SetForeground(false);
      break;
    case QEvent::FocusOut:
      // A popup menu takes the keyboard while the window stays active: the release of a key held now
      // would go to the popup and never reach us.
      if (InWindow(watched) && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
        devices_.ReleaseKeys();
      }
      break;
    default:
      break;
  }
  return false;
}
