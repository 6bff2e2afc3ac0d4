#pragma once
// An exact rational number (FLINT's fmpq), owned by value: the decimal
// constants of a function are kept as these, so 2.5 is 5/2 and 1/2.5 is 2/5
// exactly, and only their ball at the working precision is rounded.
#include <flint/fmpq.h>

#include <optional>
#include <string>
#include <string_view>

#include "certify/ball.h"

namespace stabcrit::certify {

class Rational {
 public:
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
  Rational reciprocal() const;  // of a value that is not 0
  Rational power(long exponent) const;

  bool isZero() const { return fmpq_is_zero(value_) != 0; }
  bool isOne() const { return fmpq_is_one(value_) != 0; }
  bool operator==(const Rational& other) const { return fmpq_equal(value_, other.value_) != 0; }
  // The value as a long when it is an integer of at most `limit` in magnitude.
  std::optional<long> smallInteger(long limit) const;

  Ball ball(slong precision) const;
  // "p/q" or "p", exact: a key for telling constants apart.
  std::string text() const;

 private:
  fmpq_t value_;
};

}  // namespace stabcrit::certify
