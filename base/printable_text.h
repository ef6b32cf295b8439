// Outside text (a path a script or another program chose) made safe to print on a terminal: control
// characters, which could move the cursor or change the terminal's state, become '?'. Those are the C0
// bytes and DEL, and the C1 controls: bytes 0x80 to 0x9F that are not part of a UTF-8 character (an
// 8-bit terminal takes 0x9B for a control sequence), and the characters U+0080 to U+009F written in
// UTF-8. Other bytes stay as they are: valid UTF-8 text, and the letters of 8-bit encodings.
#pragma once

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
