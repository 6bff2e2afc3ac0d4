#pragma once
// The decimal texts a proved claim is printed in, chosen so that what is read
// back from them still holds what was proved.
#include <string>

namespace stabcrit::certify {

// The lower and the upper end of a block: the shortest text of the double
// one unit in the last place beyond the end. The shortest text of a double
// may lie up to half a unit to either side of it; of the next double out, it
// lies outside the end.
std::string lowerEndText(double lo);
std::string upperEndText(double hi);

// A value in [lo, hi] as one number and an error bound, "2.8974967564526"
// and "3e-15": the decimal with the fewest digits in [lo, hi], and the
// distance to the farther end rounded up to one significant digit, so that
// value - error <= lo and hi <= value + error exactly. lo < hi, both finite.
struct ValueWithError {
  std::string value;
  std::string error;
};
ValueWithError valueWithError(double lo, double hi);

}  // namespace stabcrit::certify
