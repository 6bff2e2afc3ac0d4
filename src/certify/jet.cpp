// Jets of the elementary functions. Each rule is the chain rule in ball
// arithmetic; a jet outside the domain of a partial function carries
// indeterminate balls, which poison everything computed from them.
#include "certify/jet.h"

#include <algorithm>

namespace stabcrit::certify {
namespace {

Domain worst(Domain a, Domain b) { return std::max(a, b); }

// Where the argument must be positive: wholly, partly or not at all.
Domain positiveDomain(const Ball& value) {
  if (value.positive()) return Domain::Inside;
  if (value.finite() && arb_is_nonpositive(value.get())) return Domain::Outside;
  return Domain::Partly;
}

// slope := factor * a.slope
void chain(Jet& result, const Ball& factor, const Jet& a, slong precision) {
  arb_mul(result.slope.get(), factor.get(), a.slope.get(), precision);
}

// Whether every point of the ball has |u| >= 1/2: there the closed forms lose
// only a few bits to cancellation; nearer 0 the series take over.
bool awayFromZero(const Ball& u) {
  mag_t lowest;
  mag_init(lowest);
  arb_get_mag_lower(lowest, u.get());
  const bool away = mag_cmp_2exp_si(lowest, -1) >= 0;
  mag_clear(lowest);
  return away;
}

// buckling'(u) = 3 (sinc u - buckling u) / u away from 0, and
// -(u/5) 0F1(; 7/2; -u^2/4) near it.
void bucklingSlope(Ball& result, const Ball& u, const Ball& value, slong precision) {
  if (awayFromZero(u)) {
    Ball s;
    arb_sinc(s.get(), u.get(), precision);
    arb_sub(result.get(), s.get(), value.get(), precision);
    arb_mul_ui(result.get(), result.get(), 3, precision);
    arb_div(result.get(), result.get(), u.get(), precision);
    return;
  }
  besselSeries(result, 7, u, precision);
  arb_mul(result.get(), result.get(), u.get(), precision);
  arb_div_si(result.get(), result.get(), -5, precision);
}

}  // namespace

// The terms of 0F1(; b; z) with b = p/2 and z = -u^2/4 are
//   T_0 = 1,  T_{k+1} = T_k * 2z / ((p + 2k) (k + 1)).
// Once the ratio of consecutive terms is at most 1/2 for every later k, the
// rest of the series is at most 2 |T_k|; the sum stops when that is below
// 2^-precision and carries it as its error.
void besselSeries(Ball& result, int p, const Ball& u, slong precision) {
  constexpr int MaxTerms = 600;
  Ball z, term(1.0);
  arb_sqr(z.get(), u.get(), precision);
  arb_mul_2exp_si(z.get(), z.get(), -1);  // 2z = -u^2/2
  arb_neg(z.get(), z.get());
  mag_t zBound, termBound;
  mag_init(zBound);
  mag_init(termBound);
  arb_get_mag(zBound, z.get());
  const double twiceZ = mag_get_d(zBound);  // an upper bound of |2z|
  arb_zero(result.get());
  bool converged = false;
  for (int k = 0; k < MaxTerms && !converged; ++k) {
    arb_add(result.get(), result.get(), term.get(), precision);
    arb_mul(term.get(), term.get(), z.get(), precision);
    arb_div_si(term.get(), term.get(), static_cast<slong>(p + 2 * k) * (k + 1), precision);
    // The ratio from term k + 1 on: 2|z| / ((p + 2(k+1)) (k + 2)), with a margin for rounding.
    const double ratio = twiceZ * (1 + 1e-9) / ((p + 2.0 * (k + 1)) * (k + 2));
    arb_get_mag(termBound, term.get());
    if (ratio <= 0.5 && mag_cmp_2exp_si(termBound, -precision) < 0) {
      mag_mul_2exp_si(termBound, termBound, 1);
      arb_add_error_mag(result.get(), termBound);
      converged = true;
    }
  }
  if (!converged) arb_indeterminate(result.get());
  mag_clear(zBound);
  mag_clear(termBound);
}

void bucklingValue(Ball& result, const Ball& u, slong precision) {
  if (!awayFromZero(u)) {
    besselSeries(result, 5, u, precision);
    return;
  }
  Ball s, c, cube;
  arb_sin_cos(s.get(), c.get(), u.get(), precision);
  arb_mul(c.get(), c.get(), u.get(), precision);
  arb_sub(result.get(), s.get(), c.get(), precision);
  arb_pow_ui(cube.get(), u.get(), 3, precision);
  arb_div(result.get(), result.get(), cube.get(), precision);
  arb_mul_ui(result.get(), result.get(), 3, precision);
}

Jet undefinedJet(Domain domain) {
  Jet jet;
  arb_indeterminate(jet.value.get());
  arb_indeterminate(jet.slope.get());
  jet.domain = domain;
  return jet;
}

Jet constantJet(const Ball& value) {
  Jet jet;
  jet.value = value;
  return jet;
}

Jet variableJet(const Ball& x) {
  Jet jet;
  jet.value = x;
  arb_one(jet.slope.get());
  return jet;
}

Jet add(const Jet& a, const Jet& b, slong precision) {
  Jet r;
  r.domain = worst(a.domain, b.domain);
  arb_add(r.value.get(), a.value.get(), b.value.get(), precision);
  arb_add(r.slope.get(), a.slope.get(), b.slope.get(), precision);
  return r;
}

Jet subtract(const Jet& a, const Jet& b, slong precision) {
  Jet r;
  r.domain = worst(a.domain, b.domain);
  arb_sub(r.value.get(), a.value.get(), b.value.get(), precision);
  arb_sub(r.slope.get(), a.slope.get(), b.slope.get(), precision);
  return r;
}

Jet multiply(const Jet& a, const Jet& b, slong precision) {
  Jet r;
  r.domain = worst(a.domain, b.domain);
  Ball cross;
  arb_mul(r.value.get(), a.value.get(), b.value.get(), precision);
  arb_mul(r.slope.get(), a.slope.get(), b.value.get(), precision);
  arb_mul(cross.get(), a.value.get(), b.slope.get(), precision);
  arb_add(r.slope.get(), r.slope.get(), cross.get(), precision);
  return r;
}

Jet divide(const Jet& a, const Jet& b, slong precision) {
  Domain domain = worst(a.domain, b.domain);
  if (!b.value.excludesZero()) {
    const bool zeroEverywhere = arb_is_zero(b.value.get()) != 0;
    return undefinedJet(worst(domain, zeroEverywhere ? Domain::Outside : Domain::Partly));
  }
  Jet r;
  r.domain = domain;
  Ball cross;
  arb_div(r.value.get(), a.value.get(), b.value.get(), precision);
  arb_mul(cross.get(), r.value.get(), b.slope.get(), precision);
  arb_sub(r.slope.get(), a.slope.get(), cross.get(), precision);
  arb_div(r.slope.get(), r.slope.get(), b.value.get(), precision);
  return r;
}

Jet negate(const Jet& a) {
  Jet r;
  r.domain = a.domain;
  arb_neg(r.value.get(), a.value.get());
  arb_neg(r.slope.get(), a.slope.get());
  return r;
}

Jet power(const Jet& a, int exponent, slong precision) {
  Jet r;
  r.domain = a.domain;
  Ball lower;
  arb_pow_ui(lower.get(), a.value.get(), static_cast<ulong>(exponent - 1), precision);
  arb_mul(r.value.get(), lower.get(), a.value.get(), precision);
  arb_mul_si(lower.get(), lower.get(), exponent, precision);
  chain(r, lower, a, precision);
  return r;
}

Jet sine(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  Ball c;
  arb_sin_cos(r.value.get(), c.get(), a.value.get(), precision);
  chain(r, c, a, precision);
  return r;
}

Jet cosine(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  Ball s;
  arb_sin_cos(s.get(), r.value.get(), a.value.get(), precision);
  arb_neg(s.get(), s.get());
  chain(r, s, a, precision);
  return r;
}

// sinc'(u) = (u cos u - sin u) / u^2 = -u buckling(u) / 3, which holds at 0 too.
Jet sinc(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  arb_sinc(r.value.get(), a.value.get(), precision);
  Ball factor;
  bucklingValue(factor, a.value, precision);
  arb_mul(factor.get(), factor.get(), a.value.get(), precision);
  arb_div_si(factor.get(), factor.get(), -3, precision);
  chain(r, factor, a, precision);
  return r;
}

Jet buckling(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  bucklingValue(r.value, a.value, precision);
  Ball factor;
  bucklingSlope(factor, a.value, r.value, precision);
  chain(r, factor, a, precision);
  return r;
}

Jet exponential(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  arb_exp(r.value.get(), a.value.get(), precision);
  chain(r, r.value, a, precision);
  return r;
}

Jet logarithm(const Jet& a, slong precision) {
  const Domain domain = worst(a.domain, positiveDomain(a.value));
  if (domain != Domain::Inside) return undefinedJet(domain);
  Jet r;
  arb_log(r.value.get(), a.value.get(), precision);
  arb_div(r.slope.get(), a.slope.get(), a.value.get(), precision);
  return r;
}

Jet squareRoot(const Jet& a, slong precision) {
  const Domain domain = worst(a.domain, positiveDomain(a.value));
  if (domain != Domain::Inside) return undefinedJet(domain);
  Jet r;
  arb_sqrt(r.value.get(), a.value.get(), precision);
  arb_div(r.slope.get(), a.slope.get(), r.value.get(), precision);
  arb_mul_2exp_si(r.slope.get(), r.slope.get(), -1);
  return r;
}

Jet arcTangent(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  Ball factor;
  arb_atan(r.value.get(), a.value.get(), precision);
  arb_sqr(factor.get(), a.value.get(), precision);
  arb_add_ui(factor.get(), factor.get(), 1, precision);
  arb_div(r.slope.get(), a.slope.get(), factor.get(), precision);
  return r;
}

// Where the argument holds 0 the slope is any of -a' .. a' (the generalised
// gradient), which keeps the mean value enclosure valid.
Jet absolute(const Jet& a, slong precision) {
  Jet r;
  r.domain = a.domain;
  arb_abs(r.value.get(), a.value.get());
  const int sign = a.value.sign();
  if (sign != 0) {
    arb_mul_si(r.slope.get(), a.slope.get(), sign, precision);
    return r;
  }
  mag_t bound;
  mag_init(bound);
  arb_get_mag(bound, a.slope.get());
  arb_zero(r.slope.get());
  arb_add_error_mag(r.slope.get(), bound);
  mag_clear(bound);
  return r;
}

// base^exponent = exp(exponent log base), slope base^exponent (exponent' log base + exponent base'/base).
Jet realPower(const Jet& base, const Jet& exponent, slong precision) {
  const Domain domain = worst(worst(base.domain, exponent.domain), positiveDomain(base.value));
  if (domain != Domain::Inside) return undefinedJet(domain);
  Jet r;
  Ball log, term;
  arb_log(log.get(), base.value.get(), precision);
  arb_mul(r.value.get(), exponent.value.get(), log.get(), precision);
  arb_exp(r.value.get(), r.value.get(), precision);
  arb_mul(r.slope.get(), exponent.slope.get(), log.get(), precision);
  arb_mul(term.get(), exponent.value.get(), base.slope.get(), precision);
  arb_div(term.get(), term.get(), base.value.get(), precision);
  arb_add(r.slope.get(), r.slope.get(), term.get(), precision);
  arb_mul(r.slope.get(), r.slope.get(), r.value.get(), precision);
  return r;
}

Jet defined(const Jet& a) {
  if (a.domain != Domain::Inside) return undefinedJet(a.domain);
  return constantJet(Ball(1.0));
}

}  // namespace stabcrit::certify
