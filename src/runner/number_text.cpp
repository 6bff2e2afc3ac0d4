#include "runner/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace stabcrit::runner {
namespace {

constexpr int MaxPlainDigits = 9;  // the most digits a float's shortest form has

}  // namespace

std::string formatNumber(float value) {
  std::string out(1, value < 0 ? '-' : ' ');
  if (value == 0) return out + "0";  // also -0
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // text is "d[.ddd]e±XX": the digits and the power of ten of the first one.
  std::size_t e = text.find('e');
  std::string digits(1, text[0]);
  if (e > 1) digits += text.substr(2, e - 2);
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int count = static_cast<int>(digits.size());
  const int integerDigits = exponent + 1;  // digits before the point in plain notation
  const int plainDigits = integerDigits > 0 ? std::max(integerDigits, count) : count - integerDigits;
  if (plainDigits <= MaxPlainDigits) {
    if (integerDigits <= 0) return out + "." + std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
    if (integerDigits >= count) return out + digits + std::string(static_cast<std::size_t>(integerDigits - count), '0');
    return out + digits.substr(0, static_cast<std::size_t>(integerDigits)) + "." +
           digits.substr(static_cast<std::size_t>(integerDigits));
  }
  out += digits.substr(0, 1);
  if (count > 1) out += "." + digits.substr(1);
  out += exponent < 0 ? "E-" : "E+";
  std::string power = std::to_string(std::abs(exponent));
  if (power.size() < 2) power.insert(0, "0");
  return out + power;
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
