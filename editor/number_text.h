// Numbers as the editor shows, stores and exports them. Every conversion here ignores the C locale:
// the point is always the decimal separator, so files and exports read the same everywhere.
#pragma once

#include <string>
#include <string_view>

namespace vte {

// The number as the panels and the export show it: up to 15 significant digits, no trailing zeros,
// a 0 before the point, never an exponent (the model reader reads none). Magnitudes beyond the
// simulator's float range are written as its largest value, those below its smallest as 0.
std::string FormatNumber(double value);

// The number as the panels show it: up to 15 significant digits, an exponent only for very large
// and very small magnitudes (the Val rule reads it back).
std::string FormatShownNumber(double value);

// The number as the editor file stores it: the shortest text that reads back as exactly this value.
std::string FormatStoredNumber(double value);

// The toolkit's Val rule: leading blanks skipped, the longest number at the start of the text
// (sign, digits, point, digits, exponent with E or D), 0 when there is none or it overflows.
double ValNumber(std::string_view text);

}  // namespace vte
