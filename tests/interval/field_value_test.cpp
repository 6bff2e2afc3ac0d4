/*
 * Checks that a field's digits are read as a number with one digit before the point, and that
 * decodeInterval turns the three interval texts into their values.
 */
#include "interval/field_value.h"

#include <gtest/gtest.h>

namespace stabcrit::interval {
namespace {

TEST(FieldValue, PutsThePointAfterTheFirstDigit) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"628", 6.28f}, {"001", 0.01f},     {"0", 0.0f},        {"", 0.0f},
      {"5", 5.0f},    {"12345", 1.2345f}, {"99999", 9.9999f}, {"00625", 0.0625f},
  };
  // The comparison is exact, so fieldValue must give the very float of the literal. Leading zeros
  // hold places: "001" is 0.01.
  for (const auto& c : cases) {
    EXPECT_EQ(fieldValue(c.text), c.value) << "field \"" << c.text << "\"";
  }
}

TEST(FieldValue, IgnoresCharactersAfterTheFifth) { EXPECT_EQ(fieldValue("123456"), 1.2345f); }

TEST(DecodeInterval, SetsTheThreeValuesFromTheirTexts) {
  state::ProgramVariables variables;
  variables.XminText = "0";
  variables.XmaxText = "628";
  variables.StepText = "001";
  decodeInterval(variables);
  EXPECT_EQ(variables.Xmin, 0.0f);
  EXPECT_EQ(variables.Xmax, 6.28f);
  EXPECT_EQ(variables.Step, 0.01f);
}

}  // namespace
}  // namespace stabcrit::interval
