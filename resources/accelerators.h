// Accelerator tables 113 (keys of the main window) and 200 (keys of the program's other windows).
#pragma once

#include "platform/ui/menu_types.h"

#include <span>

std::span<const Accelerator> MainAccelerators();   // table 113
std::span<const Accelerator> OtherAccelerators();  // table 200
