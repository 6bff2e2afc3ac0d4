/*
 * Holds the single-precision special functions against a 50-digit reference, and against
 * properties that need no reference: the value at the singular point, evenness and the
 * half-argument identities. The extended versions are then compared with the single ones.
 */
#include "search/special_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "search/high_precision_reference.h"

namespace stabcrit::search {
namespace {

// For floats of the same sign, the difference of their bit patterns counts the representable steps
// between them: 1.0f and the next float above it are 1 apart.
int ulpDistance(float a, float b) { return std::abs(std::bit_cast<std::int32_t>(a) - std::bit_cast<std::int32_t>(b)); }

TEST(SpecialFunctions, GiveTenToTheTenAtZero) {
  EXPECT_EQ(F1(0), 1E10f);
  EXPECT_EQ(F2(0), 1E10f);
  EXPECT_EQ(F4(0), 1E10f);
  EXPECT_EQ(H1(0), 1E10f);
  EXPECT_EQ(H2(0), 1E10f);
  EXPECT_EQ(extended::F1(0), 1E10L);
  EXPECT_EQ(extended::F2(0), 1E10L);
  EXPECT_EQ(extended::H2(0), 1E10L);
}

TEST(SpecialFunctions, AgreeWithAFiftyDigitEvaluationRoundedToSingle) {
  // Points across the range the examples use, near the poles of F1/H1
  // (tan x = x at 4.4934...) and of F2 (x = 2 pi), and negative ones.
  const float points[] = {1e-3f,      0.01f, 0.5f,       1.0f,    2.0f,  3.14f, 3.1415927f, 4.49f, 4.4934f,
                          4.4934096f, 6.28f, 6.2831855f, 8.9868f, 10.0f, -1.5f, -4.49f,     25.0f};
  // At 0.001, sin x - x cos x is about 3.3e-10, left from two terms near 0.001, so cancellation
  // costs over six digits. F4 and H2 halve x and meet their pole at 8.9868.
  for (float x : points) {
    EXPECT_LE(ulpDistance(F1(x), reference::F1(x)), 1) << "F1 at " << x;
    EXPECT_LE(ulpDistance(F2(x), reference::F2(x)), 1) << "F2 at " << x;
    EXPECT_LE(ulpDistance(F4(x), reference::F4(x)), 1) << "F4 at " << x;
    EXPECT_LE(ulpDistance(H1(x), reference::H1(x)), 1) << "H1 at " << x;
    EXPECT_LE(ulpDistance(H2(x), reference::H2(x)), 1) << "H2 at " << x;
  }
}

TEST(SpecialFunctions, HaveTheTextbookValuesAtOneHalfPi) {
  // At x = pi/2: sin = 1, cos = 0, so F1 = x^2/3, H1 = 0.
  const float x = 1.5707964f;
  EXPECT_NEAR(F1(x), x * x / 3, 1e-6);
  EXPECT_NEAR(H1(x), 0, 1e-6);
}

TEST(SpecialFunctions, AreEvenInTheirArgument) {
  // In F1 and H1 numerator and denominator both change sign with x, so the quotient is unchanged.
  for (float x : {0.3f, 1.7f, 3.9f, 7.25f}) {
    EXPECT_EQ(F1(-x), F1(x)) << x;
    EXPECT_EQ(F2(-x), F2(x)) << x;
    EXPECT_EQ(H1(-x), H1(x)) << x;
  }
}

TEST(SpecialFunctions, OfHalfTheArgumentAreF4AndH2) {
  for (float x : {0.7f, 2.2f, 5.55f, 9.0f}) {
    // Halving these floats is exact, so equality can be demanded.
    EXPECT_EQ(F4(x), F1(x / 2)) << x;
    EXPECT_EQ(H2(x), H1(x / 2)) << x;
  }
}

TEST(SpecialFunctions, InExtendedPrecisionAreCloseToTheSingleValues) {
  for (float x : {0.5f, 2.0f, 3.0f, 5.0f}) {
    // The tolerance is relative; rounding to single alone costs up to about 6e-8.
    EXPECT_NEAR(extended::F1(x), F1(x), 1e-6L * std::fabs(extended::F1(x))) << x;
    EXPECT_NEAR(extended::F2(x), F2(x), 1e-6L * std::fabs(extended::F2(x))) << x;
    EXPECT_NEAR(extended::H1(x), H1(x), 1e-6L * std::fabs(extended::H1(x))) << x;
    EXPECT_EQ(extended::F4(x), extended::F1(x / 2.0L)) << x;
    EXPECT_EQ(extended::H2(x), extended::H1(x / 2.0L)) << x;
  }
}

}  // namespace
}  // namespace stabcrit::search
