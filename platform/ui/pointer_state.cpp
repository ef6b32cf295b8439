/*
 * Reads the Ctrl key and the mouse buttons from Qt's application state at the moment of the call,
 * then maps the global cursor position into the main window's coordinates.
 */
#include "platform/ui/pointer_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include "platform/ui/main_window.h"

PointerState ReadPointerState(const MainWindow* window) {
  PointerState state;
  if (QGuiApplication::instance() == nullptr) return state;
  state.ctrlHeld = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  state.left = (buttons & Qt::LeftButton) != 0;
  state.right = (buttons & Qt::RightButton) != 0;
  state.middle = (buttons & Qt::MiddleButton) != 0;
  if (window != nullptr) {
    // The point is relative to the view when there is one, so a cursor over the drawing area's top
    // left reads 0, 0.
    const QWidget* client = window->View() != nullptr ? window->View() : window;
    const QPoint position = client->mapFromGlobal(QCursor::pos());
    state.x = position.x();
    state.y = position.y();
  }
  return state;
}
