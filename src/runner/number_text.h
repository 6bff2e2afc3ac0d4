#pragma once
// Numbers as BASIC prints and reads them.
#include <cstddef>
#include <string>
#include <string_view>

namespace stabcrit::runner {

// The PRINT form of a single-precision value without the trailing blank: a
// blank or "-", then the shortest digits that read back as the same float,
// without a leading 0 before the point: " 0", " .5", "-1.25", " 6.28",
// " 16777216", " 1E+10", " 1.5E-12". Plain notation is used while it needs at
// most 9 digits, the exponent form otherwise.
std::string formatNumber(float value);

// The same into out, which has room for MaxNumberText characters; returns the
// number of characters written.
inline constexpr std::size_t MaxNumberText = 16;
std::size_t formatNumber(float value, char* out);

// The PRINT form of a double-precision value, as the single one with the
// shortest digits that read back as the same double, plain while it needs at
// most 17 digits, with D before the exponent otherwise (" 1D-10"), as
// GW-BASIC marks a double. out has room for MaxDoubleText characters.
// (A name of its own: a float must not reach it by promotion.)
inline constexpr std::size_t MaxDoubleText = 24;
std::size_t formatDouble(double value, char* out);
std::string formatDouble(double value);

// The leading numeric part of text, as VAL reads it: blanks, a sign, digits
// with a point, an exponent with E or D. Text without one reads as 0.
double readLeadingNumber(std::string_view text);

}  // namespace stabcrit::runner
