// The 31 lines of one chip's state in a log file: pose, motion, inertia, the drawing matrix, power, the
// body kind with its parent flag, the largest impulse and the colour. Every float is written so that it
// reads back to the same bits, which is what lets a loaded log replay exactly.
#pragma once

#include <string>

struct Chip;
class TextScanner;

inline constexpr int kBodyStateLines = 31;

// Appends the chip's 31 lines; the parent flag of line 29 is 1 when the chip has no parent.
void WriteBodyState(std::string& out, const Chip& chip);

// Reads the 31 lines into the chip. Values that are not numbers leave their fields unchanged; a body
// kind that is not one of the known kinds keeps the chip's own. Returns line 29's parent flag (0 when
// it could not be read).
int ReadBodyState(TextScanner& scan, Chip& chip);
