// The notation's tokens: numbers with their literal text, their value and
// their exact digits; names with their type suffixes.
#include "notation/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stabcrit::notation {
namespace {

// Feeds short texts to a Scanner and compares the first token's text and, for numbers, its value,
// its precision and the decimal digits exactDigits takes from it. The next token must be the end,
// so each text has to be one whole token. Names are compared in the form the scanner gives them,
// upper case with the suffix that matters.
TEST(Scanner, KeepsANumbersLiteralBesideItsValueAndItsExactDigits) {
  struct Case {
    std::string text;
    std::string literal;
    double value;
    std::string digits;
    long exponent;
    bool negative, doublePrecision;
  };
  // The exact value is the digits times ten to the exponent: 1.5E-3 is 15 * 10^-4. Leading zeros
  // stay in the digits but do not count towards precision: 0.001234567 has seven that count and
  // stays single, while the eight of 12345678 make it double. &HFFFF is read as a signed 16-bit
  // number, -1, and &17 as octal, 8 + 7 = 15.
  const std::vector<Case> cases{
      {"2.5", "2.5", 2.5, "25", -1, false, false},
      {"1.5E-3", "1.5E-3", 1.5E-3, "15", -4, false, false},
      {".5", ".5", 0.5, "5", -1, false, false},
      {"2.5D1", "2.5D1", 25, "25", 0, false, true},
      {"7#", "7#", 7, "7", 0, false, true},
      {"2!", "2!", 2, "2", 0, false, false},
      {"195%", "195%", 195, "195", 0, false, false},  // % after a number changes nothing
      {"12345678", "12345678", 12345678, "12345678", 0, false, true},
      {"0.001234567", "0.001234567", 0.001234567, "0001234567", -9, false, false},
      {"1E-400", "1E-400", 0, "0", 0, false, false},  // below the double range: 0
      {"&HFF", "&HFF", 255, "255", 0, false, false},
      {"&HFFFF", "&HFFFF", -1, "1", 0, true, false},
      {"&17", "&17", 15, "15", 0, false, false},
  };
  for (const Case& c : cases) {
    Scanner scanner(c.text);
    const Token t = scanner.next();
    ASSERT_EQ(t.kind, TokenKind::Number) << c.text;
    EXPECT_EQ(t.text, c.literal) << c.text;
    EXPECT_EQ(t.value, c.value) << c.text;
    const ExactDigits exact = exactDigits(t);
    EXPECT_EQ(exact.digits, c.digits) << c.text;
    EXPECT_EQ(exact.exponent, c.exponent) << c.text;
    EXPECT_EQ(exact.negative, c.negative) << c.text;
    EXPECT_EQ(t.doublePrecision, c.doublePrecision) << c.text;
    EXPECT_FALSE(t.overflow) << c.text;
    EXPECT_EQ(scanner.next().kind, TokenKind::End) << c.text;
  }
}

TEST(Scanner, NamesKeepTheSuffixesThatMakeThemOtherNames) {
  // The suffix ! is dropped, so a! and a are the same name, while % and # stay and make different
  // ones.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"a", "A"}, {"a!", "A"}, {"a%", "A%"}, {"a#", "A#"}, {"stp", "STP"}, {"fnu1%", "FNU1%"},
  };
  for (const auto& [text, name] : cases) {
    Scanner scanner(text);
    const Token t = scanner.next();
    EXPECT_EQ(t.text, name) << text;
    EXPECT_EQ(scanner.next().kind, TokenKind::End) << text;
  }
}

}  // namespace
}  // namespace stabcrit::notation
