#include "runner/arithmetic.h"

namespace stabcrit::runner {
namespace {

// An integral exponent by multiplication: exact where the product is, faster
// than the library's power, and defined for negative bases.
Number integerPower(Number base, long exponent) {
  Number result = 1;
  for (unsigned long n = static_cast<unsigned long>(exponent < 0 ? -exponent : exponent); n != 0; n >>= 1) {
    if (n & 1) result *= base;
    base *= base;
  }
  return exponent < 0 ? 1 / result : result;
}

}  // namespace

Outcome generalPower(Number base, Number exponent, bool doublePrecision, Number& r) {
  if (base == 0 && exponent < 0) {
    r = machineInfinity(false, doublePrecision);
    return Outcome::DivisionByZero;
  }
  const bool integral = exponent == std::floor(exponent);
  if (base < 0 && !integral) return Outcome::IllegalFunctionCall;
  if (integral && std::fabs(exponent) <= 64) r = integerPower(base, static_cast<long>(exponent));
  else r = std::pow(static_cast<double>(base), static_cast<double>(exponent));
  return inRange(r, doublePrecision);
}

}  // namespace stabcrit::runner
