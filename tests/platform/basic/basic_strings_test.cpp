/*
 * Compares number formatting, number reading, upper-casing and powers with exact expected results.
 * The larger tests walk a table of inputs and name the failing input in the message. Formatting
 * and reading meet in one round trip, where a single becomes text and must come back as the same
 * single. Results out of range are expected as a thrown BasicError and are told apart by its
 * number. The tests share no state and can run in any order.
 */
#include "platform/basic/basic_strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "code_page/code_page.h"
#include "platform/basic/basic_error.h"

namespace stabcrit::platform {
namespace {

TEST(UpperCase, ChangesOnlyLatinLetters) {
  // The Cyrillic letters are single CP866 bytes above 127 and must pass through unchanged, so only
  // "dat" is raised.
  EXPECT_EQ(upperCase(utf8ToCp866("dat.дд")), utf8ToCp866("DAT.дд"));
  EXPECT_EQ(upperCase("f1(x)*sqr(z)+Az"), "F1(X)*SQR(Z)+AZ");
  EXPECT_EQ(upperCase(""), "");
}

struct SingleText {
  float value;
  const char* text;
};

TEST(NumberText, FollowsTheSixteenDigitRulesOnTheExactSingleValue) {
  // The first place holds the sign: a minus, or a blank for zero and above. The digits come from
  // the stored binary value: 6.28f is 6.2800002098083496..., which rounds to 6.280000209808350 at
  // sixteen digits and then loses its trailing zero.
  const SingleText cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.5f, " 1.5"},
      {0.5f, " .5"},
      {6.28f, " 6.28000020980835"},
      {9.9999f, " 9.999899864196777"},
      {0.01f, " 9.999999776482582E-003"},
      {1E10f, " 10000000000"},
      {1e-5f, " 9.999999747378752E-006"},
      {123456789.0f, " 123456792"},
      {-0.25f, "-.25"},
      {-7.0f, "-7"},
      {0.1f, " .1000000014901161"},
      // Exactly 0.0625, yet its 16-digit form has 17 decimal places.
      {0.0625f, " 6.25E-002"},
      // 2^53 has 16 digits and is taken whole; 2^54 has 17.
      {9007199254740992.0f, " 9007199254740992"},
      {18014398509481984.0f, " 1.801439850948198E+016"},
      {1e16f, " 1.000000027256422E+016"},
      {std::numeric_limits<float>::max(), " 3.402823466385289E+038"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298464324817E-045"},
      {-1E10f, "-10000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberText, RoundsAHalfAtTheSixteenthDigitToEven) {
  // Both have seventeen significant digits ending in 5: 2^-24 is
  // 5.9604644775390625E-8 (sixteenth digit 2 stays), 107 x 2^-20 is
  // 1.0204315185546875E-4 (sixteenth digit 7 goes up to 8).
  EXPECT_EQ(numberText(std::ldexp(1.0f, -24)), " 5.960464477539062E-008");
  EXPECT_EQ(numberText(std::ldexp(107.0f, -20)), " 1.020431518554688E-004");
}

TEST(NumberText, OfAWholeNumberHasNoPoint) {
  EXPECT_EQ(numberText(53), " 53");
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(-7), "-7");
  EXPECT_EQ(numberText(32767), " 32767");
}

TEST(NumberText, OfADoubleUsesTheDoublesExactValue) {
  EXPECT_EQ(numberTextOfDouble(6.28), " 6.28");
  EXPECT_EQ(numberTextOfDouble(0.1), " .1");
  // The double nearest to 2/3 is 0.66666666666666662..., so the sixteenth digit stays 6, where the
  // true fraction would round it up to 7.
  EXPECT_EQ(numberTextOfDouble(2.0 / 3.0), " .6666666666666666");
  EXPECT_EQ(numberTextOfDouble(1e100), " 1E+100");
  // Widening a single to a double is exact, so both functions must give the same digits.
  EXPECT_EQ(numberTextOfDouble(double{6.28f}), numberText(6.28f));
}

TEST(NumberText, OfAnInfinityIsAnOverflowError) {
  try {
    numberText(std::numeric_limits<float>::infinity());
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), error::Overflow);
  }
}

struct MaskCase {
  double value;
  const char* text;
};

TEST(NumberByMask, ShowsSixCharactersRoundedToThreeDecimals) {
  // Two places before the point, the point and three decimals make the six characters, and a minus
  // takes one of the two leading places. So 99.999 and -9.99 both fill the field exactly.
  const MaskCase cases[] = {
      {0.5, " 0.500"},
      {3.14159, " 3.142"},
      {-1.5, "-1.500"},
      {0, " 0.000"},
      {1.4f, " 1.400"},
      {1.41f, " 1.410"},
      {12.3456, "12.346"},
      {-0.25, "-0.250"},
      {99.999, "99.999"},
      {-9.99, "-9.990"},
      // Ties go away from zero, as PRINT USING rounds: 0.0625 is exact.
      {0.0625, " 0.063"},
      {-0.0625, "-0.063"},
      {0.0005, " 0.001"},
      // A negative value that rounds to zero keeps its sign.
      {-0.0004, "-0.000"},
      {-0.9996, "-1.000"},
      {9.9996, "10.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberByMask(c.value), c.text) << "value " << c.value;
  }
}

// The fallback shows the unrounded number text, not the three decimals. -12.5 would need seven
// characters as -12.500, and -9.9996 fits only until rounding makes it -10.000.
TEST(NumberByMask, MarksAValueThatDoesNotFitWithAPercentSign) {
  // "%", the number text without its leading blank, and the blank that
  // follows a printed number.
  const MaskCase cases[] = {
      {123.4, "%123.4 "},
      {-12.5, "%-12.5 "},
      {100, "%100 "},
      {123.4f, "%123.4000015258789 "},
      // Rounding to three decimals is what makes it too wide.
      {99.9996, "%99.9996 "},
      {-9.9996, "%-9.999599999999999 "},
      {1E10, "%10000000000 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberByMask(c.value), c.text) << "value " << c.value;
  }
}

struct ReadCase {
  const char* text;
  double value;
};

TEST(TextToNumber, ReadsTheLeadingNumberAndStopsAtTheFirstOtherCharacter) {
  // An exponent counts only when it has digits, so "1e+" reads as 1, and D works like E. In "
  // -0012.50e1" the blanks and zeros are skipped and -12.5 times 10 gives -125. A value too small
  // for a double becomes 0 without an error.
  const ReadCase cases[] = {
      {"6.28", 6.28},
      {"  12.5xyz", 12.5},
      {"-.5", -0.5},
      {"+7", 7},
      {"5.", 5},
      {"2.5E-3,", 0.0025},
      {"1e3", 1000},
      {"1D2", 100},
      {"  -0012.50e1", -125},
      {"1.5 2", 1.5},
      {"1.2.3", 1.2},
      {"1E", 1},
      {"1e+", 1},
      {"9.999999776482582E-003", 0.009999999776482582},
      {"", 0},
      {".", 0},
      {"-", 0},
      {"abc", 0},
      {"- 5", 0},
      {"1e-400", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textToNumber(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

TEST(TextToNumber, ReadsBackEveryNumberTextToTheSameSingle) {
  // Nine significant digits already identify a single, so the sixteen of the number text must
  // bring back the same value, even near both ends of the range.
  const float values[] = {6.28f, 9.9999f, 0.01f, 0.5f, 1e-5f, 1E10f, -0.25f, 3.4e38f, 1.4e-45f};
  for (float v : values) {
    EXPECT_EQ(static_cast<float>(textToNumber(numberText(v))), v) << numberText(v);
  }
}

TEST(TextToNumber, OfANumberBeyondTheRangeIsAnOverflowError) {
  try {
    textToNumber("1E400");
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), error::Overflow);
  }
}

TEST(Power, RaisesAnyBaseToAWholeExponent) {
  EXPECT_EQ(power(2, 10), 1024);
  EXPECT_EQ(power(-2, 3), -8);
  EXPECT_EQ(power(-1.5, 2), 2.25);
  EXPECT_EQ(power(0, 0), 1);
  EXPECT_EQ(power(0, 2.5), 0);
  // Only the fractional exponent is compared with a tolerance of a few last-place units; the other
  // results are exact in binary.
  EXPECT_DOUBLE_EQ(power(2, 0.5), std::sqrt(2.0));
  EXPECT_EQ(power(4, -1), 0.25);
}

TEST(Power, FailsWithTheBasicErrorNumbers) {
  struct Failure {
    double base, exponent;
    int number;
  };
  const Failure cases[] = {
      {-2, 0.5, error::IllegalFunctionCall},
      {0, -1, error::DivisionByZero},
      {10, 400, error::Overflow},
  };
  for (const auto& c : cases) {
    try {
      power(c.base, c.exponent);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test at
      // once.
      ADD_FAILURE() << c.base << " ^ " << c.exponent << " gave no error";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), c.number) << c.base << " ^ " << c.exponent;
    }
  }
}

}  // namespace
}  // namespace stabcrit::platform
