/*
 * Pins how typed file patterns become fixed 8.3 templates, how a template is held against a
 * 12-byte name field, and how blanks and NULs are dropped from a path. The tests call the
 * functions directly and share no state.
 */
#include "files/name_template.h"

#include <gtest/gtest.h>

#include <string>

namespace stabcrit::files {
namespace {

using namespace std::string_literals;

TEST(MatchTemplate, LaysOutPatternsAndNameFieldsAsEightDotThree) {
  // The s suffix keeps the NUL and the blanks behind it in the string; a plain literal would end
  // at the NUL and lose the padding under test.
  struct Case {
    std::string pattern;
    std::string expected;
  } cases[] = {
      {"????????.dat", "????????.DAT"}, {"*.DAT", "????????.DAT"},
      {"AB*.D", "AB??????.D??"},        {"DATA1.DAT\0  "s, "DATA1???.DAT"},
      {"ABCDEFGH.DAT", "ABCDEFGH.DAT"}, {"AB.DAT", "AB??????.DAT"},
      {"*.*", "????????.???"},          {"A*.*", "A???????.???"},
      {"ABC.D*", "ABC?????.D??"},       {"README\0     "s, "README??.???"},
      {"NOEXT.", "NOEXT???.???"},       {"data2.dat", "DATA2???.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchTemplate(c.pattern), c.expected) << "pattern [" << c.pattern << "]";
}

TEST(NameMatches, TheFilePatternTakesEveryNameWithTheExtensionDat) {
  struct Case {
    std::string nameField;
    int matches;
  } cases[] = {
      {"DATA1.DAT\0  "s, 1}, {"ABCDEFGH.DAT", 1},   {"A.DAT\0      "s, 1}, {"LONGNA~1.DAT", 1},   {"README.TXT\0 "s, 0},
      {"DAT\0        "s, 0}, {"A.DA\0       "s, 0}, {".\0          "s, 0}, {"..\0         "s, 0}, {"DAT.DAT\0    "s, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameMatches("????????.dat", c.nameField), c.matches) << "[" << c.nameField << "]";
}

TEST(NameMatches, AShorterNamePartOfThePatternMatchesAsAPrefix) {
  EXPECT_EQ(NameMatches("AB.DAT", "ABC.DAT\0    "s), 1);
  EXPECT_EQ(NameMatches("AB.DAT", "AXC.DAT\0    "s), 0);
  EXPECT_EQ(NameMatches("*.*", "..\0         "s), 0);  // a dot name never matches
}

TEST(StripBlanks, RemovesBlanksAndNulsWhereverTheyStand) {
  EXPECT_EQ(StripBlanks("C:\\WORK\\SUB\0       "s), "C:\\WORK\\SUB");
  // \0C is a NUL followed by the letter C, because an octal escape takes only the digits 0 to 7.
  EXPECT_EQ(StripBlanks(" A B\0C "s), "ABC");
  EXPECT_EQ(StripBlanks(""), "");
}

}  // namespace
}  // namespace stabcrit::files
