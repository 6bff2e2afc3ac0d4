/*
 * Forwards the arithmetic of an exact fraction to FLINT. The operators leave both operands alone
 * and write into a fresh result, whose constructor has already initialised the storage. Results
 * stay in lowest terms with a positive denominator, and smallInteger relies on this. Rounding
 * enters only in ball, at the precision passed in.
 */
#include "certify/rational.h"

#include <flint/fmpz.h>

#include <memory>
#include <string>

namespace stabcrit::certify {

// A negative exponent makes the power of ten the denominator and the fraction is then reduced:
// "25" with -1 gives 25/10 = 5/2. Otherwise it multiplies the digits, over the fresh result's
// denominator of 1. Empty digits count as 0.
Rational Rational::decimal(std::string_view digits, long exponent) {
  Rational result;
  fmpz_t number, scale;
  fmpz_init(number);
  fmpz_init(scale);
  const std::string text(digits.empty() ? "0" : digits);
  fmpz_set_str(number, text.c_str(), 10);
  fmpz_set_ui(scale, 10);
  fmpz_pow_ui(scale, scale, static_cast<ulong>(exponent < 0 ? -exponent : exponent));
  if (exponent < 0) {
    fmpq_set_fmpz_frac(result.value_, number, scale);
  } else {
    fmpz_mul(number, number, scale);
    fmpq_set_fmpz_frac(result.value_, number, fmpq_denref(result.value_));
  }
  fmpz_clear(number);
  fmpz_clear(scale);
  return result;
}

Rational Rational::operator+(const Rational& other) const {
  Rational result;
  fmpq_add(result.value_, value_, other.value_);
  return result;
}

Rational Rational::operator-(const Rational& other) const {
  Rational result;
  fmpq_sub(result.value_, value_, other.value_);
  return result;
}

Rational Rational::operator*(const Rational& other) const {
  Rational result;
  fmpq_mul(result.value_, value_, other.value_);
  return result;
}

Rational Rational::operator-() const {
  Rational result;
  fmpq_neg(result.value_, value_);
  return result;
}

Rational Rational::reciprocal() const {
  Rational result;
  fmpq_inv(result.value_, value_);
  return result;
}

Rational Rational::power(long exponent) const {
  Rational result;
  fmpq_pow_si(result.value_, value_, exponent);
  return result;
}

// In lowest terms an integer has denominator 1. The fits test must precede fmpz_get_si, which is
// undefined for larger values. With limit 10, -10 is returned, while 11 and 5/2 give nullopt.
std::optional<long> Rational::smallInteger(long limit) const {
  if (!fmpz_is_one(fmpq_denref(value_)) || !fmpz_fits_si(fmpq_numref(value_))) return std::nullopt;
  const long integer = fmpz_get_si(fmpq_numref(value_));
  if (integer > limit || integer < -limit) return std::nullopt;
  return integer;
}

Ball Rational::ball(slong precision) const {
  Ball result;
  arb_set_fmpq(result.get(), value_, precision);
  return result;
}

std::string Rational::text() const {
  // Given a null buffer, FLINT allocates the string itself, so it has to be released with
  // flint_free.
  std::unique_ptr<char, void (*)(void*)> text(fmpq_get_str(nullptr, 10, value_), flint_free);
  return text.get();
}

}  // namespace stabcrit::certify
