#pragma once
// The bar-stability functions in ball arithmetic, of s = nu^2 signed: s > 0
// for a compressed bar, s < 0 for one in tension (nu = i mu, so that the
// trigonometric forms become the hyperbolic ones), s = 0 without axial
// force, where every function is 1. With h = nu/2, in the program's names,
//
//   phi2 = F2(nu) = b(nu) / (sinc(h) b(h))      phi4 = F4(nu) = F1(h) = sinc(h) / b(h)
//   eta2 = H2(nu) = H1(h) = cos(h) / b(h)       phi3 = 3 phi4 - 2 phi2
//
// with sinc(u) = sin u / u and b(u) = 3 (sin u - u cos u) / u^3, both entire
// and 1 at 0, summed as series near 0 where the closed forms cancel. The
// stiffness of a bar of i = EI/L with both ends held against translation is
// 4i phi2 at the near end and 2i phi3 at the far end for a rotation, 6i/L
// phi4 for a rotation of the chord and 12i/L^2 eta2 for the shear. They have
// poles where sinc(h) b(h) = 0: at the bar's own buckling values with both
// ends clamped, nu = 2 pi k (symmetric) and nu = 2 z_k with tan z_k = z_k
// (antisymmetric). Those are never evaluated: the ball then holds 0 in the
// denominator and the functions are not finite.
#include <optional>
#include <vector>

#include "certify/ball.h"

namespace stabcrit::frame {

struct BarFunctions {
  certify::Ball phi2, phi3, phi4, eta2;
  certify::Ball denominator;    // sinc(h) b(h): 0 at the poles, of one sign between them
  bool finite = false;          // false on (or too near) a pole
  std::optional<long> clamped;  // the clamped buckling values below nu; nullopt when not decided
};

// s: nu^2 of the bar, signed.
BarFunctions barFunctions(const certify::Ball& s, slong precision);

// cos u, sinc u and b(u) of u^2 = t (t < 0: cosh, sinh u/u and 3 (u cosh u -
// sinh u)/u^3 of u^2 = -t).
void bendingFunctions(certify::Ball& cosine, certify::Ball& sinc, certify::Ball& buckling, const certify::Ball& t,
                      slong precision);

// The clamped buckling values nu of a bar in (low, high], ascending (in
// double precision: where the count steps around them, not a proof).
std::vector<double> clampedBucklingValues(double low, double high);

}  // namespace stabcrit::frame
