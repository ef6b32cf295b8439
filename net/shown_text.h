// Text from the network (chat, player and session names) as the views show it: on one line, as valid
// UTF-8, so that no received text can draw a line or a list row of its own.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8_cut.h"

// `bytes` read as UTF-8 with every character that a text view or the chat log breaks a line at shown
// as a space: the C0 and C1 controls (CR, LF, tab, U+0085 and the rest), U+2028, U+2029, and U+FDD0
// and U+FDD1, which Qt's text documents take as frame boundaries. Each invalid sequence shows as one
// U+FFFD. The result can be up to three times as long as `bytes`.
std::string OneLineText(std::string_view bytes);
