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
// The 16-digit form has 16 - (integer digits) decimal places before its zeros
// are removed, so the plain form is used for 0.1 <= |value| < 1E16 and the
// E form otherwise: 0.01f gives " 9.999999776482582E-003", 0.0625 " 6.25E-002".
std::string numberText(float value);
// The same for a value that is a whole number of the program's 16-bit counters.
std::string numberText(int value);
// The same rules applied to the exact value of a double (for values that were
// never single precision, such as a refined root). A named function rather than
// an overload, so that a float promoted by accident is not printed differently.
std::string numberTextOfDouble(double value);

// Skips leading blanks (and tabs), reads a sign, digits, one point and an exponent; stops
// at the first other character; no digits gives 0. The exponent letter may be
// E or D in either case. A value beyond the range of a double is error 6; one
// too small for it reads as 0.
double textToNumber(std::string_view text);

// "##.###": six characters, rounded to three decimals (a half away from zero),
// right-aligned; a value that needs more than two integer positions (the minus
// sign counts as one) is "%" + its number text without the leading blank,
// followed by a blank: 123.4 gives "%123.4 ", -12.5 gives "%-12.5 ".
std::string numberByMask(double value);

// base ^ exponent; a negative base needs a whole exponent (otherwise error 5),
// 0 to a negative power is error 11 and a result beyond the range error 6.
double power(double base, double exponent);

}  // namespace stabcrit::platform
