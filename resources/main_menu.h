// Menu 141, the simulator's menu bar.
#pragma once

#include "platform/ui/menu_types.h"

#include <span>

std::span<const MenuEntry> MainMenu();
