/*
 * Fits the curve of a bar to its four end values and evaluates it along the bar. The constructor
 * reads two coefficients off the first end and gets the other two from a 2x2 system at the second;
 * at() then only combines them with the functions that basis() computes for the same s.
 */
#include "frame/bar_shape.h"

#include <cmath>

namespace stabcrit::frame {
namespace {

struct Basis {
  double g2 = 0, g2Slope = 0, g3 = 0;
};

// g2 = sum (-s)^j xi^(2j+2) / (2j+2)!, its slope, g3 = sum (-s)^j xi^(2j+3) / (2j+3)!.
Basis basis(double s, double xi) {
  Basis result;
  const double z = s * xi * xi;
  // The closed forms below subtract nearly equal numbers and divide by s, so small z, s = 0
  // included, takes the series.
  if (std::fabs(z) < 4) {
    double term2 = xi * xi / 2, term1 = xi, term3 = xi * xi * xi / 6;
    for (int j = 0; j < 30; ++j) {
      result.g2 += term2;
      result.g2Slope += term1;
      result.g3 += term3;
      term1 *= -z / ((2.0 * j + 2) * (2.0 * j + 3));
      term2 *= -z / ((2.0 * j + 3) * (2.0 * j + 4));
      term3 *= -z / ((2.0 * j + 4) * (2.0 * j + 5));
    }
    return result;
  }
  if (s > 0) {
    const double nu = std::sqrt(s), angle = nu * xi;
    result.g2 = (1 - std::cos(angle)) / s;
    result.g2Slope = std::sin(angle) / nu;
    result.g3 = (angle - std::sin(angle)) / (nu * s);
  } else {
    const double mu = std::sqrt(-s), angle = mu * xi;
    result.g2 = (std::cosh(angle) - 1) / -s;
    result.g2Slope = std::sinh(angle) / mu;
    result.g3 = (std::sinh(angle) - angle) / (mu * -s);
  }
  return result;
}

}  // namespace

BarShape::BarShape(double s, double length, double t0, double r0, double t1, double r1) : s_(s) {
  a_ = t0;
  b_ = r0 * length;
  // At xi = 1: C2 g2 + C3 g3 = t1 - t0 - r0 L and C2 g2' + C3 g2 = (r1 - r0) L.
  const Basis end = basis(s, 1);
  const double determinant = end.g2 * end.g2 - end.g3 * end.g2Slope;
  const double scale = std::fabs(end.g2 * end.g2) + std::fabs(end.g3 * end.g2Slope);
  determined_ = std::fabs(determinant) > 1e-13 * scale;
  // The coefficients c2_ and c3_ then stay 0, and at() gives the straight line t0 + r0 L xi.
  if (!determined_) return;
  const double first = t1 - t0 - r0 * length, second = (r1 - r0) * length;
  c2_ = (first * end.g2 - second * end.g3) / determinant;
  c3_ = (second * end.g2 - first * end.g2Slope) / determinant;
}

double BarShape::at(double xi) const {
  const Basis here = basis(s_, xi);
  return a_ + b_ * xi + c2_ * here.g2 + c3_ * here.g3;
}

}  // namespace stabcrit::frame
