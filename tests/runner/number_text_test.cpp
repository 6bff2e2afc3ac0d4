/*
 * Checks how numbers are turned into text and back. formatNumber is held against a table of exact
 * texts, against strtof, which must return the same float, and against plainBasicForm, a slower
 * second implementation. The two sweeps step through bit patterns instead of values, so that tiny
 * and huge floats get equal attention. readLeadingNumber is checked by a table alone, including
 * text with no number in it.
 */
#include "runner/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace stabcrit::runner;

namespace {

TEST(FormatNumber, WritesTheBasicFormWithTheShortestDigits) {
  // The digits are the fewest that identify the float, so 123456789 comes back as 123456790: eight
  // digits and a filling zero.
  const std::vector<std::pair<float, std::string>> cases{
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.5f, " 1.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {6.28f, " 6.28"},
      {0.01f, " .01"},
      {9.9999f, " 9.9999"},
      {1e10f, " 1E+10"},
      {-1e-10f, "-1E-10"},
      {123456789.0f, " 123456790"},
      {1e9f, " 1E+09"},
      {1.0f / 3, " .33333334"},
      {16777216.0f, " 16777216"},
      {3.4028235e38f, " 3.4028235E+38"},
      {1.5e-5f, " .000015"},
      {1.2345678e-5f, " 1.2345678E-05"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text) << value;
}

TEST(FormatNumber, ReadsBackAsTheSameFloat) {
  // A stride through all finite positive floats, and their negatives.
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 4099) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    for (float v : {value, -value}) {
      const std::string text = formatNumber(v);
      // strtof skips the leading space that stands in for a plus sign.
      ASSERT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
  }
}

// The basic form made the plain way, from the digits and power of ten of the
// shortest scientific form: at most 9 digits written out, else d.dddE±XX.
std::string plainBasicForm(float value) {
  std::string out(1, value < 0 ? '-' : ' ');
  if (value == 0) return out + "0";
  char buffer[32];
  // fabs keeps the type float here, so to_chars gives the shortest digits for a float, not for a
  // double.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  const std::string text(buffer, end);
  const std::size_t e = text.find('e');
  // With a single digit there is no point and e is at index 1: "1e+10" gives "1", "1.5e+00" gives
  // "15".
  const std::string digits = text.substr(0, 1) + (e > 1 ? text.substr(2, e - 2) : "");
  const int exponent = std::stoi(text.substr(e + 1));
  const int count = static_cast<int>(digits.size()), before = exponent + 1;
  // Counts the digits the plain form would need. For 1.5e-5 that is 2 digits and 4 zeros, 6 in
  // all, so it is written out; 1e9 needs 10 and takes the exponent.
  if ((before > 0 ? std::max(before, count) : count - before) <= 9) {
    if (before <= 0) return out + "." + std::string(static_cast<std::size_t>(-before), '0') + digits;
    // The digits end before the point does, so zeros fill the gap.
    if (before >= count) return out + digits + std::string(static_cast<std::size_t>(before - count), '0');
    return out + digits.substr(0, static_cast<std::size_t>(before)) + "." +
           digits.substr(static_cast<std::size_t>(before));
  }
  const std::string power = std::to_string(std::abs(exponent));
  return out + digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + (exponent < 0 ? "E-" : "E+") +
         (power.size() < 2 ? "0" : "") + power;
}

TEST(FormatNumber, WritesWhatThePlainWayWrites) {
  // Starts at 0, so zero and negative zero are compared too.
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 9973) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    for (float v : {value, -value}) ASSERT_EQ(formatNumber(v), plainBasicForm(v)) << v;
  }
}

TEST(ReadLeadingNumber, ReadsWhatValReads) {
  const std::vector<std::pair<std::string, double>> cases{
      {"  1.5E3x", 1500}, {"-2", -2}, {"", 0},   {"abc", 0},    {"1D2", 100},  {".5", 0.5}, {"+3", 3},
      {"1e", 1},          {"-.", 0},  {"7.", 7}, {"4.5E1", 45}, {"1E-500", 0}, {" 1 2", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(readLeadingNumber(text), value) << text;
  EXPECT_TRUE(std::isinf(readLeadingNumber("1E500")));
}

}  // namespace
