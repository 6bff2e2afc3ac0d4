/*
 * Moves between Arb balls and doubles so that the result still contains the original: the ends
 * pass through temporary arf_t values, and rounding goes outwards.
 */
#include "certify/ball.h"

#include <limits>

namespace stabcrit::certify {
namespace {

double bound(const Ball& ball, bool upper) {
  if (!ball.finite()) {
    return upper ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  }
  arf_t end;
  arf_init(end);
  if (upper) {
    arb_get_ubound_arf(end, ball.get(), ARF_PREC_EXACT);
  } else {
    arb_get_lbound_arf(end, ball.get(), ARF_PREC_EXACT);
  }
  // The end is still exact here, so this is the one rounding: up for the upper end, down for the
  // lower.
  const double value = arf_get_d(end, upper ? ARF_RND_CEIL : ARF_RND_FLOOR);
  arf_clear(end);
  return value;
}

}  // namespace

Ball Ball::interval(double lo, double hi, slong precision) {
  Ball ball;
  arf_t a, b;
  arf_init(a);
  arf_init(b);
  arf_set_d(a, lo);
  arf_set_d(b, hi);
  arb_set_interval_arf(ball.get(), a, b, precision);
  arf_clear(a);
  arf_clear(b);
  return ball;
}

double Ball::lower() const { return bound(*this, false); }
double Ball::upper() const { return bound(*this, true); }

}  // namespace stabcrit::certify
