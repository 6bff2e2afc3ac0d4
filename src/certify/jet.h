#pragma once
// A value and its derivative with respect to x, each a ball, over a ball of x
// (forward-mode differentiation in ball arithmetic). Over a ball X the value
// ball holds f(X) and the slope ball holds f'(X): the mean value theorem and
// interval Newton steps are built on the pair.
//
// Besides the usual functions there are the two entire functions the
// bar-stability functions are written in, each defined at 0 by its series:
//   sinc(u)     = sin u / u                       (1 at u = 0)
//   buckling(u) = 3 (sin u - u cos u) / u^3       (1 at u = 0; 0 where tan u = u)
#include <cstdint>

#include "certify/ball.h"

namespace stabcrit::certify {

// Whether the argument ball lies in the domain of every partial function on
// the way (LOG, SQR, a division, a real power): wholly, in part (the value is
// then indeterminate), or not at all.
enum class Domain : std::uint8_t { Inside, Partly, Outside };

struct Jet {
  Ball value;
  Ball slope;
  Domain domain = Domain::Inside;
};

Jet constantJet(const Ball& value);
// Indeterminate balls, with where the argument lies: outside the domain of a
// partial operation, or partly.
Jet undefinedJet(Domain domain);
Jet variableJet(const Ball& x);

Jet add(const Jet& a, const Jet& b, slong precision);
Jet subtract(const Jet& a, const Jet& b, slong precision);
Jet multiply(const Jet& a, const Jet& b, slong precision);
Jet divide(const Jet& a, const Jet& b, slong precision);  // partial: b must not vanish
Jet negate(const Jet& a);
Jet power(const Jet& a, int exponent, slong precision);  // exponent >= 2
Jet sine(const Jet& a, slong precision);
Jet cosine(const Jet& a, slong precision);
Jet sinc(const Jet& a, slong precision);
Jet buckling(const Jet& a, slong precision);
Jet exponential(const Jet& a, slong precision);
Jet logarithm(const Jet& a, slong precision);   // partial: a > 0
Jet squareRoot(const Jet& a, slong precision);  // partial: a > 0 (the slope is unbounded at 0)
Jet arcTangent(const Jet& a, slong precision);
Jet absolute(const Jet& a, slong precision);
Jet realPower(const Jet& base, const Jet& exponent, slong precision);  // partial: base > 0
// 1 where a is defined (slope 0), indeterminate where it is not.
Jet defined(const Jet& a);

// buckling(u) alone, and the series sum 0F1(; p/2; -u^2/4) it and its
// derivative come from near u = 0, with a bound on the rest of the series.
void bucklingValue(Ball& result, const Ball& u, slong precision);
void besselSeries(Ball& result, int p, const Ball& u, slong precision);

}  // namespace stabcrit::certify
