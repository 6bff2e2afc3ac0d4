/*
 * Wraps FLINT's fmpq arithmetic and turns fractions into decimal text and back. The operators
 * write into a freshly constructed result, and FLINT keeps each fraction reduced with a positive
 * denominator. The square test and both text forms rely on that reduced state, so code that writes
 * a numerator or denominator directly must preserve it.
 */
#include "frame/exact_rational.h"

#include <flint/fmpz.h>

#include <memory>

namespace stabcrit::frame {
namespace {

// With a null buffer fmpz_get_str allocates the string itself, so it must go back through
// flint_free; the unique_ptr does that even if building the std::string throws.
std::string fmpzText(const fmpz_t value) {
  std::unique_ptr<char, decltype(&flint_free)> text(fmpz_get_str(nullptr, 10, value), &flint_free);
  return text.get();
}

// The power of `prime` that divides `value` (not 0), taken out of it.
ulong removeFactor(fmpz_t value, ulong prime) {
  // A value of 0 would loop forever, being divisible by everything. Taking 2 out of 40 returns 3
  // and leaves 5.
  ulong count = 0;
  while (fmpz_divisible_si(value, static_cast<slong>(prime))) {
    fmpz_divexact_ui(value, value, prime);
    ++count;
  }
  return count;
}

}  // namespace

ExactRational ExactRational::fromDigits(const std::string& numerator, const std::string& denominator) {
  ExactRational result;
  fmpz_t p, q;
  fmpz_init(p);
  fmpz_init(q);
  const bool negative = !numerator.empty() && numerator[0] == '-';
  // The sign is taken off by hand, so that fmpz_set_str is given digits alone.
  const std::size_t skip = !numerator.empty() && (numerator[0] == '-' || numerator[0] == '+') ? 1 : 0;
  fmpz_set_str(p, numerator.c_str() + skip, 10);
  fmpz_set_str(q, denominator.c_str(), 10);
  if (negative) fmpz_neg(p, p);
  // This also reduces: "-15" over "10" is stored as -3/2.
  fmpq_set_fmpz_frac(result.value_, p, q);
  fmpz_clear(p);
  fmpz_clear(q);
  return result;
}

ExactRational ExactRational::operator+(const ExactRational& other) const {
  ExactRational result;
  fmpq_add(result.value_, value_, other.value_);
  return result;
}

ExactRational ExactRational::operator-(const ExactRational& other) const {
  ExactRational result;
  fmpq_sub(result.value_, value_, other.value_);
  return result;
}

ExactRational ExactRational::operator*(const ExactRational& other) const {
  ExactRational result;
  fmpq_mul(result.value_, value_, other.value_);
  return result;
}

ExactRational ExactRational::operator/(const ExactRational& other) const {
  ExactRational result;
  fmpq_div(result.value_, value_, other.value_);
  return result;
}

ExactRational ExactRational::operator-() const {
  ExactRational result;
  fmpq_neg(result.value_, value_);
  return result;
}

ExactRational& ExactRational::operator+=(const ExactRational& other) {
  fmpq_add(value_, value_, other.value_);
  return *this;
}

certify::Ball ExactRational::ball(slong precision) const {
  certify::Ball result;
  arb_set_fmpq(result.get(), value_, precision);
  return result;
}

double ExactRational::toDouble() const { return fmpq_get_d(value_); }

bool ExactRational::isSquare(ExactRational& root) const {
  // In a reduced fraction numerator and denominator must each be a square, so 4/9 passes and 2/9
  // does not. On false, root is left untouched.
  if (sign() < 0 || !fmpz_is_square(fmpq_numref(value_)) || !fmpz_is_square(fmpq_denref(value_))) return false;
  fmpz_sqrt(fmpq_numref(root.value_), fmpq_numref(value_));
  fmpz_sqrt(fmpq_denref(root.value_), fmpq_denref(value_));
  return true;
}

std::string ExactRational::text() const {
  const std::string numerator = fmpzText(fmpq_numref(value_));
  if (fmpz_is_one(fmpq_denref(value_))) return numerator;
  return numerator + "/" + fmpzText(fmpq_denref(value_));
}

std::string ExactRational::shortText() const {
  fmpz_t rest;
  // A copy of the denominator loses its 2s and 5s; if 1 remains, the decimal ends. The limits of
  // 12 allow at most 12 decimal places.
  fmpz_init_set(rest, fmpq_denref(value_));
  const ulong twos = removeFactor(rest, 2), fives = removeFactor(rest, 5);
  const bool decimal = fmpz_is_one(rest) && twos <= 12 && fives <= 12;
  fmpz_clear(rest);
  if (!decimal || fmpz_is_one(fmpq_denref(value_))) return text();
  // value * 10^places is an integer: its digits with the point set in.
  const ulong places = twos > fives ? twos : fives;
  fmpz_t scaled;
  fmpz_init(scaled);
  fmpz_ui_pow_ui(scaled, 10, places);
  fmpz_mul(scaled, scaled, fmpq_numref(value_));
  fmpz_divexact(scaled, scaled, fmpq_denref(value_));
  const bool negative = fmpz_sgn(scaled) < 0;
  fmpz_abs(scaled, scaled);
  std::string digits = fmpzText(scaled);
  fmpz_clear(scaled);
  // For 1/40 there are 3 places and scaled is 25, padded to "0025" and written "0.025". The sign
  // was removed beforehand, so the zeros never land in front of it.
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  digits.insert(digits.size() - places, ".");
  return (negative ? "-" : "") + digits;
}

}  // namespace stabcrit::frame
