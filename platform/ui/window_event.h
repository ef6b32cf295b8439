// What the main window tells the framework: the window's life, size, focus, menus and commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class WindowMessage : std::uint8_t {
  Size,           // param: SizeKind; width, height: the client size
  SetFocus,       // the main window got the keyboard focus
  KillFocus,      // ... and lost it
  Close,          // the user or the program asks to close the window
  EnterMenuLoop,  // a menu opened
  ExitMenuLoop,   // the menu closed
  EnterSizeMove,  // the client size started changing
  ExitSizeMove,   // the client size stopped changing; width, height: the settled size
  Command,        // param: a command of the menu or of an accelerator
  DropFiles,      // files: the files dropped on the window, in order
};

enum class SizeKind : std::uint32_t { Restored = 0, Minimized = 1, Maximized = 2, Hidden = 4 };

struct WindowEvent {
  WindowMessage message = WindowMessage::Command;
  std::uint32_t param = 0;
  int width = 0;
  int height = 0;
  const std::vector<std::string>* files = nullptr;
};

class WindowEventHandler {
 public:
  virtual ~WindowEventHandler() = default;
  virtual std::intptr_t HandleMessage(const WindowEvent& event) = 0;
};
