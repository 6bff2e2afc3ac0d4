#pragma once
// An exact rational number of the frame (FLINT's fmpq), owned by value. The
// frame file's numbers are read into these, and everything that can be kept
// rational is: squared lengths, the bars' load ratios, the basis of the
// displacements that keep the bars' lengths. Only what the lengths' square
// roots touch is left to ball arithmetic.
#include <flint/fmpq.h>

#include <string>

#include "certify/ball.h"

namespace stabcrit::frame {

class ExactRational {
 public:
  ExactRational() { fmpq_init(value_); }
  explicit ExactRational(long integer) {
    fmpq_init(value_);
    fmpq_set_si(value_, integer, 1);
  }
  ExactRational(const ExactRational& other) {
    fmpq_init(value_);
    fmpq_set(value_, other.value_);
  }
  ExactRational(ExactRational&& other) noexcept {
    fmpq_init(value_);
    fmpq_swap(value_, other.value_);
  }
  ExactRational& operator=(const ExactRational& other) {
    fmpq_set(value_, other.value_);
    return *this;
  }
  ExactRational& operator=(ExactRational&& other) noexcept {
    fmpq_swap(value_, other.value_);
    return *this;
  }
  ~ExactRational() { fmpq_clear(value_); }

  // numerator / denominator, both decimal digit strings with an optional
  // sign on the numerator; the denominator must not be 0.
  static ExactRational fromDigits(const std::string& numerator, const std::string& denominator);

  ExactRational operator+(const ExactRational& other) const;
  ExactRational operator-(const ExactRational& other) const;
  ExactRational operator*(const ExactRational& other) const;
  ExactRational operator/(const ExactRational& other) const;  // other must not be 0
  ExactRational operator-() const;
  ExactRational& operator+=(const ExactRational& other);

  int sign() const { return fmpq_sgn(value_); }
  bool isZero() const { return fmpq_is_zero(value_) != 0; }
  bool operator==(const ExactRational& other) const { return fmpq_equal(value_, other.value_) != 0; }
  bool operator<(const ExactRational& other) const { return fmpq_cmp(value_, other.value_) < 0; }

  // The ball around the value at `precision` bits (exact when it fits).
  certify::Ball ball(slong precision) const;
  // A double next to the value.
  double toDouble() const;
  // Whether it is the square of a rational, and that rational (>= 0) if so.
  bool isSquare(ExactRational& root) const;
  // "p/q" or "p", exact.
  std::string text() const;
  // The decimal text when the denominator has no prime factors but 2 and 5
  // and the text is short ("1.5", "-0.25"); otherwise "p/q".
  std::string shortText() const;

  fmpq* get() { return value_; }
  const fmpq* get() const { return value_; }

 private:
  fmpq_t value_;
};

}  // namespace stabcrit::frame
