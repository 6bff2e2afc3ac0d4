/*
 * Checks the built-in example functions by their menu texts, their single-precision values and
 * their extended-precision values. The single values are held against the same formulas put
 * together here from F1, F2, F4, H1 and H2, and the extended values against the single ones. An
 * error inside a special function would thus show on both sides of the first comparison; what it
 * tests is the way the functions are combined.
 */
#include "search/built_in_examples.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/basic/basic_error.h"
#include "search/special_functions.h"

namespace stabcrit::search {
namespace {

TEST(BuiltInExamples, HaveTheMenuTexts) {
  EXPECT_EQ(exampleText(1), "(F2(x) + 1.5)*(F2(2*x) + 3) - 9/16");
  EXPECT_EQ(exampleText(2), "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36");
  EXPECT_EQ(exampleText(3), "(0.75+0.33*F1(1.53*x))*((H1(x)+H1(1.53*x))/243)-(F1(1.53*x)/27)^2");
  EXPECT_EQ(exampleText(4), "(F1(x)+1)*(0.111+0.444*H2(0.633*x)+0.111*H1(x))-0.111 * (F1(x)^2)");
  // Item 5 is a valid choice that repeats the first example; the tables of brackets for the two
  // are the same as well.
  EXPECT_EQ(exampleText(5), exampleText(1));
}

TEST(BuiltInExamples, OutsideOneToFiveAreAnInternalError) {
  // The three entry points are tried with numbers just outside the range, 0, 6 and -1, so all of
  // them must check the item themselves.
  EXPECT_THROW(exampleText(0), platform::InternalError);
  EXPECT_THROW(exampleValue(6, 1.0f), platform::InternalError);
  EXPECT_THROW(exampleValueExtended(-1, 1.0L), platform::InternalError);
}

TEST(BuiltInExamples, CombineTheSpecialFunctionsAsTheirTextsSay) {
  // Checked here in plain double arithmetic of the single function values, a
  // different route from the extended evaluation; agreement to about 1e-6.
  for (float x : {0.37f, 1.9f, 2.305f, 4.1f, 5.8f}) {
    const double f2 = F2(x), f2Twice = F2(2 * x);
    const double first = (f2 + 1.5) * (f2Twice + 3) - 9.0 / 16;
    // The relative part of the tolerance follows the size of the value, and the fixed 1e-6 keeps
    // the bound usable where the function passes close to 0.
    EXPECT_NEAR(exampleValue(1, x), first, 1e-6 * std::fabs(first) + 1e-6) << x;

    const double h1Root = H1(static_cast<float>(std::sqrt(1 / 2.5) * x));
    const double second = f2 * (H2(x) / 18.0 + h1Root / 54) - double{F4(x)} * F4(x) / 36;
    EXPECT_NEAR(exampleValue(2, x), second, 1e-6 * std::fabs(second) + 1e-6) << x;

    const double f1Scaled = F1(static_cast<float>(1.53 * x));
    const double third = (0.75 + 0.33 * f1Scaled) * ((double{H1(x)} + H1(static_cast<float>(1.53 * x))) / 243) -
                         (f1Scaled / 27) * (f1Scaled / 27);
    EXPECT_NEAR(exampleValue(3, x), third, 1e-6 * std::fabs(third) + 1e-6) << x;

    const double f1 = F1(x);
    const double fourth =
        (f1 + 1) * (0.111 + 0.444 * H2(static_cast<float>(0.633 * x)) + 0.111 * H1(x)) - 0.111 * (f1 * f1);
    EXPECT_NEAR(exampleValue(4, x), fourth, 1e-6 * std::fabs(fourth) + 1e-6) << x;
  }
}

TEST(BuiltInExamples, InExtendedPrecisionAreCloseToTheSingleValues) {
  for (int item = 1; item <= 5; ++item) {
    for (float x : {0.8f, 2.6f, 5.1f}) {
      const long double value = exampleValueExtended(item, x);
      EXPECT_NEAR(value, exampleValue(item, x), 1e-5L * std::fabs(value)) << item << " at " << x;
    }
  }
}

}  // namespace
}  // namespace stabcrit::search
