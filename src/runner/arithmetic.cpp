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

Outcome toSingleOutOfRange(Number value, float& single) {
  if (!(std::fabs(value) >= SingleOverflow)) {  // 0, or below the range
    single = 0;
    return Outcome::Ok;
  }
  single = static_cast<float>(machineInfinity(std::signbit(value), false));
  return Outcome::Overflow;
}

// GW-BASIC's largest double has 56 bits, and rounds up to 2^127 as an IEEE
// double: it is kept as the largest double below, which reads back as the
// same machine infinity.
constexpr double LargestDouble = 0x1.fffffffffffffp126;

Outcome toDouble(Number value, double& result) {
  const Number magnitude = std::fabs(value);
  const bool negative = std::signbit(value);
  if (magnitude > DoubleInfinity) {
    result = negative ? -LargestDouble : LargestDouble;
    return Outcome::Overflow;
  }
  if (magnitude < SmallestStored) result = 0;
  else if (magnitude > LargestDouble) result = negative ? -LargestDouble : LargestDouble;
  else result = static_cast<double>(value);
  return Outcome::Ok;
}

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
