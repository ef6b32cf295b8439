// Outside text (a path a script or another program chose) made safe to print on a terminal: control
// characters, which could move the cursor or change the terminal's state, become '?'.
#pragma once

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
