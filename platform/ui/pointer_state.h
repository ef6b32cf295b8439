// The Ctrl key, the mouse buttons and the pointer's place in the main window's drawing area, as the
// window system has them at the moment of the call.
#pragma once

class MainWindow;

struct PointerState {
  bool ctrlHeld = false;
  bool left = false;
  bool right = false;
  bool middle = false;
  int x = 0;  // pixels from the drawing area's top left (the window's own when it has none)
  int y = 0;
};

// All false and zero without a running Qt application; the place is zero without a window.
PointerState ReadPointerState(const MainWindow* window);
