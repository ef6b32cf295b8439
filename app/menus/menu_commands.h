// The simulator's window messages: menu and accelerator commands, dropped files. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/window_event.h"

class MenuHost;
class ModelFiles;

// The application's answer to a message it handles itself; nothing for those the framework handles.
std::optional<std::intptr_t> HandleMenuMessage(MenuHost& app, ModelFiles& models, const WindowEvent& event);
// Checks the item of built-in view `view` (0 to 9) and unchecks the other views and User's View.
void CheckViewInMenu(MenuHost& app, int view);
// The next free model for a view already in use: after `target`, the first chip of the world's table
// without a parent that has not broken off; 0 when there is none.
int NextViewTarget(int target);
