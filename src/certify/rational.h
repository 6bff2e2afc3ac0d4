#pragma once
// An exact rational number (FLINT's fmpq), owned by value: the decimal
// constants of a function are kept as these, so 2.5 is 5/2 and 1/2.5 is 2/5
// exactly, and only their ball at the working precision is rounded.
//
// Exact numbers are bounded: a result whose numerator or denominator would
// need more than MaxBits bits is not made (8^88^88^88 would take gigabytes);
// the operation throws ExactNumberTooLarge instead, before it allocates more
// than a few times the bound.
#include <flint/fmpq.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "certify/ball.h"

namespace stabcrit::certify {

class ExactNumberTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Rational {
 public:
  // The most bits a numerator or a denominator may have: about 9,900 decimal digits.
  static constexpr long MaxBits = 32768;

  Rational() { fmpq_init(value_); }
  explicit Rational(long integer) {
    fmpq_init(value_);
    fmpq_set_si(value_, integer, 1);
  }
  Rational(long numerator, unsigned long denominator) {
    fmpq_init(value_);
    fmpq_set_si(value_, numerator, denominator);
  }
  Rational(const Rational& other) {
    fmpq_init(value_);
    fmpq_set(value_, other.value_);
  }
  Rational& operator=(const Rational& other) {
    fmpq_set(value_, other.value_);
    return *this;
  }
  ~Rational() { fmpq_clear(value_); }

  // digits (decimal, no sign) times 10^exponent.
  static Rational decimal(std::string_view digits, long exponent);

  Rational operator+(const Rational& other) const;
  Rational operator-(const Rational& other) const;
  Rational operator*(const Rational& other) const;
  Rational operator-() const;
  Rational reciprocal() const;          // of a value that is not 0
  Rational power(long exponent) const;  // of a value that is not 0 when exponent < 0

  bool isZero() const { return fmpq_is_zero(value_) != 0; }
  bool isOne() const { return fmpq_is_one(value_) != 0; }
  int sign() const { return fmpq_sgn(value_); }
  bool isInteger() const;
  bool operator==(const Rational& other) const { return fmpq_equal(value_, other.value_) != 0; }
  // The value as a long when it is an integer of at most `limit` in magnitude.
  std::optional<long> smallInteger(long limit) const;

  // The bits of the larger of numerator and denominator.
  long bits() const;

  Ball ball(slong precision) const;
  // The exact value of a double.
  static Rational ofDouble(double value);
  // The integer at or below, and at or above.
  Rational floor() const;
  Rational ceiling() const;
  bool operator<(const Rational& other) const { return fmpq_cmp(value_, other.value_) < 0; }
  bool operator<=(const Rational& other) const { return fmpq_cmp(value_, other.value_) <= 0; }
  // "p/q" or "p", exact: a key for telling constants apart.
  std::string text() const;

 private:
  // Throws when the value has grown beyond MaxBits.
  const Rational& bounded() const;

  fmpq_t value_;
};

}  // namespace stabcrit::certify
