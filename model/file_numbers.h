// Numbers in model and log files, read and written the same whatever the C locale is (the Lua and Qt
// start-ups change it). Reading takes the longest valid prefix, as the C "%f" and "%d" conversions do;
// writing gives plain decimals without an exponent, which is all the model reader accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The longest prefix of text that is a decimal number (optional sign, digits, point, digits, exponent),
// as a 32-bit float saturated at the largest finite values; nothing when there is no such prefix.
// "inf" and "nan" are not numbers here.
std::optional<float> ParseLeadingFloat(std::string_view text);

// The longest prefix of text that is a decimal integer (optional sign, digits), saturated at the
// limits of int; nothing when there is none.
std::optional<int> ParseLeadingInt(std::string_view text);

// The shortest plain decimal text that reads back as exactly this float ("0.1", "1000000", "-2.5").
// NaN is written 0 and the infinities as the largest finite values.
std::string FormatFileFloat(float value);
