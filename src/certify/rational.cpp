/*
 * Does exact rational arithmetic on FLINT fractions kept in lowest terms with a positive
 * denominator. Operations that can lengthen a number compute the result first and then pass it
 * through one size check, which throws. Those that cannot lengthen it, such as negation and
 * rounding to an integer, skip the check. Precision is lost only on conversion to a ball.
 */
#include "certify/rational.h"

#include <flint/fmpz.h>

#include <algorithm>
#include <memory>
#include <string>

namespace stabcrit::certify {

namespace {

[[noreturn]] void tooLarge() {
  throw ExactNumberTooLarge("a number here grows beyond the " + std::to_string(Rational::MaxBits) +
                            " bits the certified scan keeps exactly");
}

}  // namespace

const Rational& Rational::bounded() const {
  if (bits() > MaxBits) tooLarge();
  return *this;
}

long Rational::bits() const {
  return static_cast<long>(std::max(fmpz_bits(fmpq_numref(value_)), fmpz_bits(fmpq_denref(value_))));
}

// Enough as a test because the fraction is in lowest terms: 6/3 is held as 2/1.
bool Rational::isInteger() const { return fmpz_is_one(fmpq_denref(value_)) != 0; }

Rational Rational::decimal(std::string_view digits, long exponent) {
  Rational result;
  fmpz_t number, scale;
  fmpz_init(number);
  fmpz_init(scale);
  const std::string text(digits.empty() ? "0" : digits);
  // FLINT's integers do not fit a long's limits, so any count of digits is read exactly.
  fmpz_set_str(number, text.c_str(), 10);
  fmpz_set_ui(scale, 10);
  fmpz_pow_ui(scale, scale, static_cast<ulong>(exponent < 0 ? -exponent : exponent));
  if (exponent < 0) {
    // Reduces as it stores: digits "25" with exponent -1 become 25/10, kept as 5/2.
    fmpq_set_fmpz_frac(result.value_, number, scale);
  } else {
    fmpz_mul(number, number, scale);
    // The denominator passed here is still the 1 that a new Rational starts with.
    fmpq_set_fmpz_frac(result.value_, number, fmpq_denref(result.value_));
  }
  fmpz_clear(number);
  fmpz_clear(scale);
  result.bounded();
  return result;
}

Rational Rational::operator+(const Rational& other) const {
  Rational result;
  fmpq_add(result.value_, value_, other.value_);
  result.bounded();
  return result;
}

Rational Rational::operator-(const Rational& other) const {
  Rational result;
  fmpq_sub(result.value_, value_, other.value_);
  result.bounded();
  return result;
}

// Operands within the bound give at most about twice its bits before the check refuses the
// product.
Rational Rational::operator*(const Rational& other) const {
  Rational result;
  fmpq_mul(result.value_, value_, other.value_);
  result.bounded();
  return result;
}

Rational Rational::operator-() const {
  Rational result;
  fmpq_neg(result.value_, value_);
  return result;
}

// Swaps numerator and denominator, so the size stays the same and needs no check.
Rational Rational::reciprocal() const {
  Rational result;
  fmpq_inv(result.value_, value_);
  return result;
}

// The size of b^e is checked before it is computed: at least e (bits(b) - 1)
// bits, so a base of two bits or more with e (bits - 1) beyond the bound is
// refused at once, and any other result has at most twice the bound.
Rational Rational::power(long exponent) const {
  // Negating in unsigned arithmetic keeps the most negative long from overflowing.
  const unsigned long times =
      exponent < 0 ? 0UL - static_cast<unsigned long>(exponent) : static_cast<unsigned long>(exponent);
  const long size = bits();
  // 0, 1 and -1 have size 1 and skip the division by zero here. For base 8, size 4, exponents up
  // to 32768 / 3 = 10922 pass.
  if (size > 1 && times > static_cast<unsigned long>(MaxBits / (size - 1))) tooLarge();
  Rational result;
  fmpq_pow_si(result.value_, value_, exponent);
  result.bounded();
  return result;
}

std::optional<long> Rational::smallInteger(long limit) const {
  // The fit test must come before fmpz_get_si, whose result is undefined for larger integers.
  if (!fmpz_is_one(fmpq_denref(value_)) || !fmpz_fits_si(fmpq_numref(value_))) return std::nullopt;
  const long integer = fmpz_get_si(fmpq_numref(value_));
  if (integer > limit || integer < -limit) return std::nullopt;
  return integer;
}

Rational Rational::ofDouble(double value) {
  Rational result;
  arf_t exact;
  arf_init(exact);
  arf_set_d(exact, value);
  arf_get_fmpq(result.value_, exact);
  arf_clear(exact);
  return result;
}

Rational Rational::floor() const {
  Rational result;
  // Only the numerator is written; the denominator stays 1. Rounds towards minus infinity: -7/2
  // gives -4, where ceiling gives -3.
  fmpz_fdiv_q(fmpq_numref(result.value_), fmpq_numref(value_), fmpq_denref(value_));
  return result;
}

Rational Rational::ceiling() const {
  Rational result;
  fmpz_cdiv_q(fmpq_numref(result.value_), fmpq_numref(value_), fmpq_denref(value_));
  return result;
}

Ball Rational::ball(slong precision) const {
  Ball result;
  arb_set_fmpq(result.get(), value_, precision);
  return result;
}

std::string Rational::text() const {
  // FLINT allocates the string, so flint_free must release it, after the return value has copied
  // it.
  std::unique_ptr<char, void (*)(void*)> text(fmpq_get_str(nullptr, 10, value_), flint_free);
  return text.get();
}

}  // namespace stabcrit::certify
