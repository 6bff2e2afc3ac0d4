#include "runner/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace stabcrit::runner {
namespace {

// The layout of a float or a double: the most digits its shortest form has,
// written plain up to that many, and the letter of its exponent.
template <class Value>
struct Layout;
template <>
struct Layout<float> {
  static constexpr int MaxPlainDigits = 9;
  static constexpr char Exponent = 'E';
};
template <>
struct Layout<double> {
  static constexpr int MaxPlainDigits = 17;
  static constexpr char Exponent = 'D';
};

// The shortest digits of value come from to_chars as "d[.ddd]e±XX"; they
// are rearranged here with plain copies, since a run prints a number per
// sample point.
template <class Value>
std::size_t formatShortest(Value value, char* out) {
  constexpr int MaxPlainDigits = Layout<Value>::MaxPlainDigits;
  char* o = out;
  *o++ = value < 0 ? '-' : ' ';
  if (value == 0) {  // also -0
    *o++ = '0';
    return static_cast<std::size_t>(o - out);
  }
  char text[40];
  const char* end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific).ptr;
  const char* e = end;
  while (*--e != 'e') {
  }
  // The digits without the point, and the power of ten of the first one.
  char digits[MaxPlainDigits + 1];
  digits[0] = text[0];
  const int count = e > text + 1 ? static_cast<int>(e - text) - 1 : 1;
  std::memcpy(digits + 1, text + 2, static_cast<std::size_t>(count - 1));
  int exponent = 0;
  for (const char* c = e + 2; c != end; ++c) exponent = exponent * 10 + (*c - '0');
  if (e[1] == '-') exponent = -exponent;
  auto put = [&o](const char* from, int n) {
    std::memcpy(o, from, static_cast<std::size_t>(n));
    o += n;
  };
  auto zeros = [&o](int n) {
    std::memset(o, '0', static_cast<std::size_t>(n));
    o += n;
  };
  const int integerDigits = exponent + 1;  // digits before the point in plain notation
  const int plainDigits = integerDigits > 0 ? std::max(integerDigits, count) : count - integerDigits;
  if (plainDigits <= MaxPlainDigits) {
    if (integerDigits <= 0) {
      *o++ = '.';
      zeros(-integerDigits);
      put(digits, count);
    } else if (integerDigits >= count) {
      put(digits, count);
      zeros(integerDigits - count);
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
  *o++ = Layout<Value>::Exponent;
  *o++ = exponent < 0 ? '-' : '+';
  const int power = std::abs(exponent);  // at most 45 for a float; the stored range keeps a double's to 39
  if (power >= 100) *o++ = static_cast<char>('0' + power / 100);
  *o++ = static_cast<char>('0' + power / 10 % 10);
  *o++ = static_cast<char>('0' + power % 10);
  return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t formatNumber(float value, char* out) { return formatShortest(value, out); }
std::size_t formatDouble(double value, char* out) { return formatShortest(value, out); }

std::string formatNumber(float value) {
  char text[MaxNumberText];
  return std::string(text, formatNumber(value, text));
}

std::string formatDouble(double value) {
  char text[MaxDoubleText];
  return std::string(text, formatDouble(value, text));
}

double readLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  // Past the end this gives a zero character, which stops every scan below without a bounds check.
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
    // from_chars knows only e as the exponent letter, so D is rewritten.
    std::string exponent = "e";
    if (at(k) == '+' || at(k) == '-') exponent += text[k++];
    // A letter without digits after it is not an exponent: "2E+" reads as 2.
    if (isDigit(at(k))) {
      while (isDigit(at(k))) exponent += text[k++];
      number += exponent;
    }
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)ptr;
  // from_chars leaves value untouched when out of range, so the exponent's sign decides: "1D-400"
  // gives 0, "1D400" HUGE_VAL.
  if (ec == std::errc::result_out_of_range) value = number.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

}  // namespace stabcrit::runner
