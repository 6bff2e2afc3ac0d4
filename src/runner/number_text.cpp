#include "runner/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace stabcrit::runner {
namespace {

constexpr int MaxPlainDigits = 9;  // the most digits a float's shortest form has

}  // namespace

std::size_t formatNumber(float value, char* out) {
  char* o = out;
  *o++ = value < 0 ? '-' : ' ';
  if (value == 0) {  // also -0
    *o++ = '0';
    return static_cast<std::size_t>(o - out);
  }
  // "d[.ddd]e±XX": the shortest digits and the power of ten of the first one.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  const char* e = std::find(text, result.ptr, 'e');
  char digits[16];
  int count = 0;
  for (const char* c = text; c != e; ++c)
    if (*c != '.') digits[count++] = *c;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
  auto put = [&o](const char* from, int n) { o = std::copy(from, from + n, o); };
  const int integerDigits = exponent + 1;  // digits before the point in plain notation
  const int plainDigits = integerDigits > 0 ? std::max(integerDigits, count) : count - integerDigits;
  if (plainDigits <= MaxPlainDigits) {
    if (integerDigits <= 0) {
      *o++ = '.';
      o = std::fill_n(o, -integerDigits, '0');
      put(digits, count);
    } else if (integerDigits >= count) {
      put(digits, count);
      o = std::fill_n(o, integerDigits - count, '0');
    } else {
      put(digits, integerDigits);
      *o++ = '.';
      put(digits + integerDigits, count - integerDigits);
    }
    return static_cast<std::size_t>(o - out);
  }
  *o++ = digits[0];
  if (count > 1) {
    *o++ = '.';
    put(digits + 1, count - 1);
  }
  *o++ = 'E';
  *o++ = exponent < 0 ? '-' : '+';
  const int power = std::abs(exponent);
  if (power < 10) *o++ = '0';
  o = std::to_chars(o, out + MaxNumberText, power).ptr;
  return static_cast<std::size_t>(o - out);
}

std::string formatNumber(float value) {
  char text[MaxNumberText];
  return std::string(text, formatNumber(value, text));
}

double readLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  while (at(i) == ' ' || at(i) == '\t') ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = text[i++] == '-';
  std::string number;
  while (isDigit(at(i))) number += text[i++];
  if (at(i) == '.') {
    number += text[i++];
    while (isDigit(at(i))) number += text[i++];
  }
  if (number.empty() || number == ".") return 0;
  char e = at(i);
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    std::size_t k = i + 1;
    std::string exponent = "e";
    if (at(k) == '+' || at(k) == '-') exponent += text[k++];
    if (isDigit(at(k))) {
      while (isDigit(at(k))) exponent += text[k++];
      number += exponent;
    }
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) value = number.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

}  // namespace stabcrit::runner
