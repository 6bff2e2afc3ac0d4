#include "frame/bar_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stabcrit::frame {
namespace {

using certify::Ball;

// |t| <= 1: the three series in -t. Their terms fall by a factor of at least
// 12 from the second on, so the rest after the last term taken is below it.
void bendingSeries(Ball& cosine, Ball& sinc, Ball& buckling, const Ball& t, slong precision) {
  Ball minusT, termC(1.0), termS(1.0), termB(1.0);
  arb_neg(minusT.get(), t.get());
  arb_one(cosine.get());
  arb_one(sinc.get());
  arb_one(buckling.get());
  mag_t size;
  mag_init(size);
  for (ulong j = 1; j < 400; ++j) {
    arb_mul(termC.get(), termC.get(), minusT.get(), precision);
    arb_div_ui(termC.get(), termC.get(), (2 * j - 1) * (2 * j), precision);
    arb_mul(termS.get(), termS.get(), minusT.get(), precision);
    arb_div_ui(termS.get(), termS.get(), (2 * j) * (2 * j + 1), precision);
    arb_mul(termB.get(), termB.get(), minusT.get(), precision);
    arb_div_ui(termB.get(), termB.get(), (2 * j) * (2 * j + 3), precision);
    arb_add(cosine.get(), cosine.get(), termC.get(), precision);
    arb_add(sinc.get(), sinc.get(), termS.get(), precision);
    arb_add(buckling.get(), buckling.get(), termB.get(), precision);
    arb_get_mag(size, termC.get());  // the largest of the three terms
    if (mag_cmp_2exp_si(size, -precision - 4) < 0) break;
  }
  arb_add_error_mag(cosine.get(), size);
  arb_add_error_mag(sinc.get(), size);
  arb_add_error_mag(buckling.get(), size);
  mag_clear(size);
}

// b(u) from u, sin u and cos u: 3 (sin u - u cos u) / u^3; in tension, from
// u, sinh u and cosh u, 3 (u cosh u - sinh u) / u^3.
void bucklingOf(Ball& result, const Ball& u, const Ball& sine, const Ball& cosine, bool tension, slong precision) {
  Ball cube;
  arb_mul(result.get(), u.get(), cosine.get(), precision);
  if (tension) {
    arb_sub(result.get(), result.get(), sine.get(), precision);
  } else {
    arb_sub(result.get(), sine.get(), result.get(), precision);
  }
  arb_pow_ui(cube.get(), u.get(), 3, precision);
  arb_mul_ui(result.get(), result.get(), 3, precision);
  arb_div(result.get(), result.get(), cube.get(), precision);
}

// |t| > 1: the closed forms, trigonometric for t > 0, hyperbolic for t < 0.
void bendingClosedForms(Ball& cosine, Ball& sinc, Ball& buckling, const Ball& t, slong precision) {
  const bool tension = t.negative();
  Ball u, sine;
  if (tension) {
    arb_neg(u.get(), t.get());
    arb_sqrt(u.get(), u.get(), precision);
    arb_sinh_cosh(sine.get(), cosine.get(), u.get(), precision);
  } else {
    arb_sqrt(u.get(), t.get(), precision);
    arb_sin_cos(sine.get(), cosine.get(), u.get(), precision);
  }
  arb_div(sinc.get(), sine.get(), u.get(), precision);
  bucklingOf(buckling, u, sine, cosine, tension, precision);
}

bool withinOne(const Ball& t) {
  mag_t bound;
  mag_init(bound);
  arb_get_mag(bound, t.get());
  const bool small = mag_cmp_2exp_si(bound, 0) <= 0;
  mag_clear(bound);
  return small;
}

// The clamped buckling values below nu = 2h: k of sinc's zeros h = k pi, and
// b's zeros z_1 < ... (one in each (k pi, k pi + pi/2)) below h, told from
// b's sign, (-1)^k just past z_k.
std::optional<long> clampedCount(const Ball& t, const Ball& bOfH, slong precision) {
  if (!t.positive()) return t.negative() || arb_is_zero(t.get()) ? std::optional<long>(0) : std::nullopt;
  Ball h, pi, turns;
  arb_sqrt(h.get(), t.get(), precision);
  arb_const_pi(pi.get(), precision);
  arb_div(turns.get(), h.get(), pi.get(), precision);
  // floor(h / pi), when the ball holds no integer.
  arb_floor(turns.get(), turns.get(), precision);
  fmpz_t whole;
  fmpz_init(whole);
  const bool unique = arb_get_unique_fmpz(whole, turns.get()) != 0 && fmpz_fits_si(whole);
  const long k = unique ? fmpz_get_si(whole) : 0;
  fmpz_clear(whole);
  if (!unique) return std::nullopt;
  if (k == 0) return 0;
  if (!bOfH.excludesZero()) return std::nullopt;
  const int pastZero = bOfH.sign() == (k % 2 == 0 ? 1 : -1) ? 1 : 0;
  return 2 * k - 1 + pastZero;
}

// b(v) for v = 2u from cos u and sinc u (u^2 = t): sin v = 2 u sinc(u) cos(u)
// and cos v = 2 cos^2 u - 1 (sinh and cosh alike in tension), so that one
// sine and cosine serve both arguments; the series where |v| <= 1.
void bucklingOfTwice(Ball& result, const Ball& t, const Ball& cosine, const Ball& sinc, slong precision) {
  Ball s, u, v, sineV, cosineV;
  arb_mul_2exp_si(s.get(), t.get(), 2);
  if (withinOne(s)) {
    bendingSeries(cosineV, sineV, result, s, precision);
    return;
  }
  arb_abs(u.get(), t.get());
  arb_sqrt(u.get(), u.get(), precision);
  arb_mul_2exp_si(v.get(), u.get(), 1);
  arb_mul(sineV.get(), u.get(), sinc.get(), precision);
  arb_mul(sineV.get(), sineV.get(), cosine.get(), precision);
  arb_mul_2exp_si(sineV.get(), sineV.get(), 1);
  arb_mul(cosineV.get(), cosine.get(), cosine.get(), precision);
  arb_mul_2exp_si(cosineV.get(), cosineV.get(), 1);
  arb_sub_ui(cosineV.get(), cosineV.get(), 1, precision);
  bucklingOf(result, v, sineV, cosineV, t.negative(), precision);
}

}  // namespace

void bendingFunctions(Ball& cosine, Ball& sinc, Ball& buckling, const Ball& t, slong precision) {
  if (withinOne(t)) {
    bendingSeries(cosine, sinc, buckling, t, precision);
  } else {
    bendingClosedForms(cosine, sinc, buckling, t, precision);
  }
}

BarFunctions barFunctions(const Ball& s, slong precision) {
  BarFunctions result;
  Ball t, cosineH, sincH, bH, bNu;
  arb_mul_2exp_si(t.get(), s.get(), -2);  // h^2 = nu^2 / 4
  bendingFunctions(cosineH, sincH, bH, t, precision);
  bucklingOfTwice(bNu, t, cosineH, sincH, precision);
  Ball& denominator = result.denominator;
  arb_mul(denominator.get(), sincH.get(), bH.get(), precision);
  arb_div(result.phi2.get(), bNu.get(), denominator.get(), precision);
  arb_div(result.phi4.get(), sincH.get(), bH.get(), precision);
  arb_div(result.eta2.get(), cosineH.get(), bH.get(), precision);
  arb_mul_ui(result.phi3.get(), result.phi4.get(), 3, precision);
  arb_submul_ui(result.phi3.get(), result.phi2.get(), 2, precision);
  result.finite = denominator.excludesZero() && result.phi2.finite() && result.phi3.finite() && result.phi4.finite() &&
                  result.eta2.finite();
  result.clamped = clampedCount(t, bH, precision);
  return result;
}

std::vector<double> clampedBucklingValues(double low, double high) {
  std::vector<double> values;
  if (!(high > low) || high <= 0) return values;
  const double pi = std::numbers::pi;
  const double last = std::floor(high / (2 * pi)) + 1;
  for (double k = std::max(1.0, std::floor(low / (2 * pi))); k <= last; ++k) {
    const double symmetric = 2 * pi * k;
    // z_k, the root of sin z - z cos z in (k pi, k pi + pi/2), by Newton from
    // the asymptotic (k + 1/2) pi - 1 / ((k + 1/2) pi).
    double z = (k + 0.5) * pi - 1 / ((k + 0.5) * pi);
    for (int step = 0; step < 8; ++step) z -= (std::sin(z) - z * std::cos(z)) / (z * std::sin(z));
    for (double nu : {symmetric, 2 * z})
      if (nu > low && nu <= high) values.push_back(nu);
  }
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace stabcrit::frame
