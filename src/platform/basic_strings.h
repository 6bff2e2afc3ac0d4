#pragma once
// The string and number services of the console: upper-casing, number to
// text, text to number, number by the mask "##.###", and power.
#include <string>
#include <string_view>

namespace stabcrit::platform {

// Letters a-z become A-Z; every other byte (Cyrillic CP866 included) stays.
std::string upperCase(std::string_view text);

// Number text of a single-precision value: a blank (or "-") first, then 16
// significant digits of the exact value, plain or with a three-digit exponent,
// trailing zeros removed, no leading 0 before the point (0.5 gives " .5").
std::string numberText(float value);
// The same for a value that is a whole number of the program's 16-bit counters.
std::string numberText(int value);

// Skips leading blanks, reads a sign, digits, one point and an exponent; stops
// at the first other character; no digits gives 0.
double textToNumber(std::string_view text);

// "##.###": six characters, rounded to three decimals, right-aligned; a value
// that needs more than two integer positions is "%" + its number text without
// the leading blank, followed by a blank.
std::string numberByMask(double value);

// base ^ exponent; a negative base needs a whole exponent (otherwise error 5).
double power(double base, double exponent);

}  // namespace stabcrit::platform
