// The bar functions in balls against their closed forms in 50 digits (which
// share no code with them): compressed, in tension, near and at 0; and the
// count of a bar's own clamped buckling values on either side of each.
#include "frame/bar_functions.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <numbers>

namespace stabcrit::frame {
namespace {

using certify::Ball;
using Real = boost::multiprecision::cpp_bin_float_50;

struct Reference {
  Real phi2, phi3, phi4, eta2;
};

// The slope-deflection forms with D = 2 - 2 cos nu - nu sin nu (and their
// hyperbolic counterparts for nu = i mu): 4 phi2 = nu (sin nu - nu cos nu)/D,
// 2 phi3 = nu (nu - sin nu)/D, 6 phi4 = nu^2 (1 - cos nu)/D, 12 eta2 = nu^3 sin nu/D.
Reference closedForms(Real s) {
  Reference r;
  if (s > 0) {
    const Real v = sqrt(s), d = 2 - 2 * cos(v) - v * sin(v);
    r.phi2 = v * (sin(v) - v * cos(v)) / d / 4;
    r.phi3 = v * (v - sin(v)) / d / 2;
    r.phi4 = v * v * (1 - cos(v)) / d / 6;
    r.eta2 = v * v * v * sin(v) / d / 12;
  } else {
    const Real m = sqrt(-s), d = 2 - 2 * cosh(m) + m * sinh(m);
    r.phi2 = m * (m * cosh(m) - sinh(m)) / d / 4;
    r.phi3 = m * (sinh(m) - m) / d / 2;
    r.phi4 = m * m * (cosh(m) - 1) / d / 6;
    r.eta2 = m * m * m * sinh(m) / d / 12;
  }
  return r;
}

void expectNear(const Ball& ball, const Real& value, double s, const char* what) {
  EXPECT_LE(ball.lower(), static_cast<double>(value) + 1e-13 * (1 + abs(static_cast<double>(value))))
      << what << " at s = " << s;
  EXPECT_GE(ball.upper(), static_cast<double>(value) - 1e-13 * (1 + abs(static_cast<double>(value))))
      << what << " at s = " << s;
  EXPECT_GE(arb_rel_accuracy_bits(ball.get()), 80) << what << " at s = " << s;
}

TEST(BarFunctions, AgreeWithTheClosedFormsInCompressionAndTension) {
  for (double s : {0.3, 0.99, 1.01, 3.5, 9.0, 20.0, 35.0, 50.0, 80.0, 200.0, -0.5, -1.5, -10.0, -100.0, -900.0}) {
    const BarFunctions f = barFunctions(Ball(s), 128);
    ASSERT_TRUE(f.finite) << s;
    const Reference r = closedForms(Real(s));
    expectNear(f.phi2, r.phi2, s, "phi2");
    expectNear(f.phi3, r.phi3, s, "phi3");
    expectNear(f.phi4, r.phi4, s, "phi4");
    expectNear(f.eta2, r.eta2, s, "eta2");
  }
}

TEST(BarFunctions, AreOneWithoutAxialForceAndSmoothThroughIt) {
  const BarFunctions zero = barFunctions(Ball(0.0), 64);
  ASSERT_TRUE(zero.finite);
  for (const Ball* f : {&zero.phi2, &zero.phi3, &zero.phi4, &zero.eta2}) EXPECT_TRUE(arb_is_one(f->get()));
  // Where the closed forms lose every digit to cancellation, the series keep them:
  // phi2 = 1 - s/30 + ..., eta2 = phi4 - s/12 = 1 - s/10 + ...
  const double s = 1e-9;
  const BarFunctions small = barFunctions(Ball(s), 64);
  EXPECT_NEAR(small.phi2.lower(), 1 - s / 30, 1e-17);
  EXPECT_NEAR(small.eta2.lower(), 1 - s / 10, 1e-17);
  EXPECT_GE(arb_rel_accuracy_bits(small.phi2.get()), 55);
}

TEST(BarFunctions, CountTheBarsOwnClampedValuesBelowNuAndStopOnThem) {
  constexpr double Pi = std::numbers::pi;
  const double antisymmetric = 2 * 4.493409457909064, second = 2 * 7.725251836937707;
  const struct {
    double nu;
    long count;
  } cases[] = {{1, 0},
               {2 * Pi - 1e-9, 0},
               {2 * Pi + 1e-9, 1},
               {antisymmetric - 1e-9, 1},
               {antisymmetric + 1e-9, 2},
               {4 * Pi - 1e-9, 2},
               {4 * Pi + 1e-9, 3},
               {second + 1e-9, 4},
               {6 * Pi + 1e-9, 5}};
  for (const auto& c : cases) {
    const BarFunctions f = barFunctions(Ball(c.nu * c.nu), 128);
    ASSERT_TRUE(f.clamped.has_value()) << c.nu;
    EXPECT_EQ(*f.clamped, c.count) << c.nu;
    EXPECT_TRUE(f.finite) << c.nu;
  }
  // A ball around a pole: neither the functions nor the count are decided.
  const BarFunctions on = barFunctions(Ball::interval(4 * Pi * Pi * (1 - 1e-12), 4 * Pi * Pi * (1 + 1e-12), 128), 128);
  EXPECT_FALSE(on.finite);
  EXPECT_FALSE(on.clamped.has_value());
  EXPECT_EQ(*barFunctions(Ball(-50.0), 64).clamped, 0) << "a bar in tension has none";
}

TEST(BarFunctions, ClampedValuesAreListedInOrder) {
  const std::vector<double> values = clampedBucklingValues(1, 20);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_DOUBLE_EQ(values[0], 2 * std::numbers::pi);
  EXPECT_NEAR(values[1], 2 * 4.493409457909064, 1e-12);
  EXPECT_DOUBLE_EQ(values[2], 4 * std::numbers::pi);
  EXPECT_NEAR(values[3], 2 * 7.725251836937707, 1e-12);
  EXPECT_DOUBLE_EQ(values[4], 6 * std::numbers::pi);
}

}  // namespace
}  // namespace stabcrit::frame
