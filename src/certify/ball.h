#pragma once
// A real ball of Arb: a midpoint and a radius that every operation rounds
// outwards, so the ball always holds the true value. Owned by value; the
// certified evaluation is written in these and the few helpers below.
#include <arb.h>

namespace stabcrit::certify {

class Ball {
 public:
  Ball() { arb_init(value_); }
  explicit Ball(double exact) {
    arb_init(value_);
    arb_set_d(value_, exact);
  }
  Ball(const Ball& other) {
    arb_init(value_);
    arb_set(value_, other.value_);
  }
  Ball(Ball&& other) noexcept {
    arb_init(value_);
    arb_swap(value_, other.value_);
  }
  Ball& operator=(const Ball& other) {
    arb_set(value_, other.value_);
    return *this;
  }
  Ball& operator=(Ball&& other) noexcept {
    arb_swap(value_, other.value_);
    return *this;
  }
  ~Ball() { arb_clear(value_); }

  arb_ptr get() { return value_; }
  arb_srcptr get() const { return value_; }

  // The ball around the whole interval [lo, hi] (lo <= hi, both exact).
  static Ball interval(double lo, double hi, slong precision);

  bool finite() const { return arb_is_finite(value_) != 0; }
  bool positive() const { return arb_is_positive(value_) != 0; }
  bool negative() const { return arb_is_negative(value_) != 0; }
  bool excludesZero() const { return arb_is_nonzero(value_) != 0; }
  // +1 or -1 when the whole ball has that sign, 0 when it holds 0 (or is not finite).
  int sign() const { return positive() ? 1 : negative() ? -1 : 0; }

  // The ends, rounded outwards to doubles (-inf and +inf for a ball that is not finite).
  double lower() const;
  double upper() const;

 private:
  arb_t value_;
};

}  // namespace stabcrit::certify
