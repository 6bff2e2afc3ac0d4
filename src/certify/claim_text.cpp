#include "certify/claim_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "certify/rational.h"

namespace stabcrit::certify {
namespace {

std::string shortest(double value) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

Rational powerOfTen(long exponent) { return Rational(10).power(exponent); }

// digits * 10^exponent as a decimal text, plain near 1 and with an exponent
// beyond: "0.0025", "2.8974967564526", "3e-15", "1.5e+20".
std::string decimalText(const std::string& digits, long exponent, bool negative) {
  const long scientific = static_cast<long>(digits.size()) - 1 + exponent;
  std::string text = negative ? "-" : "";
  if (scientific < -5 || scientific > 20) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "e" + (scientific < 0 ? "-" : "+") + std::to_string(std::labs(scientific));
  }
  if (exponent >= 0) return text + digits + std::string(static_cast<std::size_t>(exponent), '0');
  const auto decimals = static_cast<std::size_t>(-exponent);
  std::string padded = digits.size() <= decimals ? std::string(decimals - digits.size() + 1, '0') + digits : digits;
  return text + padded.substr(0, padded.size() - decimals) + "." + padded.substr(padded.size() - decimals);
}

// An integral Rational's digits without sign, and whether it is negative.
std::string integerDigits(const Rational& integer) {
  std::string text = integer.text();
  if (!text.empty() && text[0] == '-') text.erase(0, 1);
  return text;
}

// The exponent e of 10^e <= value < 10^(e+1), for value > 0: from the
// double nearest it, then exactly.
long decade(const Rational& value) {
  const Ball ball = value.ball(64);
  long e = static_cast<long>(std::floor(std::log10(arf_get_d(arb_midref(ball.get()), ARF_RND_NEAR))));
  while (powerOfTen(e + 1) <= value) ++e;
  while (value < powerOfTen(e)) --e;
  return e;
}

}  // namespace

std::string lowerEndText(double lo) { return shortest(std::nextafter(lo, -std::numeric_limits<double>::infinity())); }
std::string upperEndText(double hi) { return shortest(std::nextafter(hi, std::numeric_limits<double>::infinity())); }

ValueWithError valueWithError(double lo, double hi) {
  const Rational low = Rational::ofDouble(lo), high = Rational::ofDouble(hi);
  // The decimal with the fewest digits: the least multiple of 10^e at or
  // above lo, for the greatest e that leaves it at or below hi.
  Rational value(0);
  long exponent = 0;
  std::string digits = "0";
  if (!(low.sign() <= 0 && high.sign() >= 0)) {
    const Rational larger = low.sign() > 0 ? high : -low;
    for (exponent = decade(larger) + 1;; --exponent) {
      const Rational step = powerOfTen(exponent);
      const Rational multiple = (low * step.reciprocal()).ceiling();
      value = multiple * step;
      if (value <= high) {
        digits = integerDigits(multiple);
        break;
      }
    }
  }
  const Rational below = value - low, above = high - value;
  const Rational distance = below < above ? above : below;
  const long errorDecade = decade(distance);
  Rational leading = (distance * powerOfTen(errorDecade).reciprocal()).ceiling();
  long errorExponent = errorDecade;
  if (leading == Rational(10)) leading = Rational(1), ++errorExponent;
  return {decimalText(digits, exponent, value.sign() < 0), decimalText(integerDigits(leading), errorExponent, false)};
}

}  // namespace stabcrit::certify
