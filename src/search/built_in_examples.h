#pragma once
// The five built-in example functions of the Function menu (items 1 to 5;
// items 1 and 5 are the same function). The program evaluates them itself.
#include <string_view>

namespace stabcrit::search {

inline constexpr int FirstExampleItem = 1;
inline constexpr int LastExampleItem = 5;

// The text of an example item, ASCII, as the Function menu shows it. Throws
// InternalError outside 1..5.
std::string_view exampleText(int item);

// The value of example `item` at x as the sampling stores it: the special
// functions take single arguments (2x, 1.53x, ... formed in extended precision
// and rounded), the combination runs in extended precision with the decimal
// constants as doubles, and the value is rounded to single.
// Throws InternalError outside 1..5.
float exampleValue(int item, float x);

// The same formula with no rounding to single anywhere, for refining a root.
long double exampleValueExtended(int item, long double x);

}  // namespace stabcrit::search
