#include "platform/basic/basic_strings.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/basic/basic_error.h"

namespace stabcrit::platform {
namespace {

// The exact decimal value of a binary number: 0.digits x 10^pointPosition.
// `digits` has no leading or trailing zeros and is empty for zero. Every
// binary fraction has a finite decimal expansion, so nothing is approximated.
struct Decimal {
  bool negative = false;
  std::string digits;
  int pointPosition = 0;
};

// A big natural number in base 10^9, least significant limb first.
using Limbs = std::vector<std::uint32_t>;
constexpr std::uint32_t LimbBase = 1000000000;

void multiply(Limbs& number, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : number) {
    std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % LimbBase);
    carry = product / LimbBase;
  }
  while (carry != 0) {
    number.push_back(static_cast<std::uint32_t>(carry % LimbBase));
    carry /= LimbBase;
  }
}

std::string limbsToDigits(const Limbs& number) {
  std::string text = std::to_string(number.back());
  for (auto it = number.rbegin() + 1; it != number.rend(); ++it) {
    std::string part = std::to_string(*it);
    text.append(9 - part.size(), '0');
    text += part;
  }
  return text;
}

Decimal exactDecimal(double value) {
  Decimal result;
  result.negative = std::signbit(value);
  if (value == 0) return result;
  int binaryExponent = 0;
  double fraction = std::frexp(std::fabs(value), &binaryExponent);
  // value = mantissa x 2^exponent with a whole mantissa of at most 53 bits.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int exponent = binaryExponent - 53;
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  Limbs number;
  for (std::uint64_t m = mantissa; m != 0; m /= LimbBase) number.push_back(m % LimbBase);
  int decimalPlaces = 0;
  if (exponent >= 0) {
    for (int left = exponent; left > 0; left -= 29) multiply(number, 1u << std::min(left, 29));
  } else {
    // m / 2^k = m x 5^k / 10^k.
    decimalPlaces = -exponent;
    int left = decimalPlaces;
    for (; left >= 13; left -= 13) multiply(number, 1220703125u);  // 5^13
    std::uint32_t rest = 1;
    for (; left > 0; --left) rest *= 5;
    multiply(number, rest);
  }
  std::string digits = limbsToDigits(number);
  result.pointPosition = static_cast<int>(digits.size()) - decimalPlaces;
  digits.erase(digits.find_last_not_of('0') + 1);
  result.digits = std::move(digits);
  return result;
}

enum class Tie { ToEven, AwayFromZero };

// Keeps the first `keep` digits (keep may be 0 or negative: the value then
// rounds to zero or to one unit of the last kept place).
void roundDigits(Decimal& number, int keep, Tie tie) {
  const int length = static_cast<int>(number.digits.size());
  if (keep >= length) return;
  bool up = false;
  if (keep >= 0) {
    const char first = number.digits[keep];
    const bool restNonZero = number.digits.find_first_not_of('0', keep + 1) != std::string::npos;
    if (first > '5' || (first == '5' && restNonZero)) {
      up = true;
    } else if (first == '5') {
      const bool lastOdd = keep > 0 && (number.digits[keep - 1] - '0') % 2 == 1;
      up = tie == Tie::AwayFromZero || lastOdd;
    }
  }
  if (keep <= 0) {
    // Nothing of the digits stays; at most one unit of the place `keep` remains.
    number.digits = up ? "1" : "";
    if (up) number.pointPosition -= keep - 1;
    return;
  }
  number.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && number.digits[i] == '9') number.digits[i--] = '0';
    if (i >= 0) {
      ++number.digits[i];
    } else {
      number.digits.insert(number.digits.begin(), '1');
      ++number.pointPosition;
    }
  }
  number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

std::string threeDigitExponent(int exponent) {
  std::string digits = std::to_string(std::abs(exponent));
  return std::string(exponent < 0 ? "-" : "+") + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits;
}

constexpr int SignificantDigits = 16;

std::string numberTextOf(double value, const char* where) {
  if (!std::isfinite(value)) throw BasicError(error::Overflow, where);
  Decimal number = exactDecimal(value);
  if (number.digits.empty()) return " 0";
  roundDigits(number, SignificantDigits, Tie::ToEven);
  std::string text = number.negative ? "-" : " ";
  const std::string& digits = number.digits;
  const int length = static_cast<int>(digits.size());
  // The 16-digit form has 16 - pointPosition decimal places (pointPosition is
  // the count of integer digits, 0 for a value below 1).
  const bool plain = number.pointPosition >= 0 && number.pointPosition <= SignificantDigits;
  if (plain) {
    if (number.pointPosition >= length) {
      text += digits + std::string(number.pointPosition - length, '0');
    } else {
      text += digits.substr(0, number.pointPosition) + "." + digits.substr(number.pointPosition);
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (length > 1) text += "." + digits.substr(1);
  return text + "E" + threeDigitExponent(number.pointPosition - 1);
}

// Reads a run of digits from text[pos], appending them to `out`.
bool readDigits(std::string_view text, std::size_t& pos, std::string& out) {
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') out += text[pos++];
  return pos > start;
}

bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

double parseCleanNumber(const std::string& clean, std::string_view original) {
  double value = 0;
  const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (result.ec == std::errc{}) return value;
  // Out of range: tell overflow from underflow through the C library.
  locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  value = strtod_l(clean.c_str(), nullptr, cLocale);
  freelocale(cLocale);
  if (std::isinf(value)) {
    throw BasicError(error::Overflow, "text to number \"" + std::string(original) + "\"");
  }
  return value;
}

}  // namespace

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string numberText(float value) { return numberTextOf(value, "number text of a single"); }

std::string numberText(int value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string numberTextOfDouble(double value) { return numberTextOf(value, "number text of a double"); }

double textToNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::string clean;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') clean += '-';
    ++pos;
  }
  clean += '0';  // so that ".5" and "5." both parse
  bool anyDigit = readDigits(text, pos, clean);
  if (pos < text.size() && text[pos] == '.') {
    clean += '.';
    ++pos;
    anyDigit = readDigits(text, pos, clean) || anyDigit;
  }
  if (!anyDigit) return 0;
  if (pos < text.size() && isExponentLetter(text[pos])) {
    std::size_t exponentPos = pos + 1;
    std::string exponent = "e";
    if (exponentPos < text.size() && (text[exponentPos] == '+' || text[exponentPos] == '-')) {
      exponent += text[exponentPos++];
    }
    if (readDigits(text, exponentPos, exponent)) clean += exponent;
  }
  return parseCleanNumber(clean, text);
}

std::string numberByMask(double value) {
  if (!std::isfinite(value)) throw BasicError(error::Overflow, "number by mask");
  Decimal number = exactDecimal(value);
  constexpr int Decimals = 3;
  roundDigits(number, number.pointPosition + Decimals, Tie::AwayFromZero);
  const bool zero = number.digits.empty();
  const int integerDigits = zero ? 1 : std::max(number.pointPosition, 1);
  // A negative value that rounds to zero keeps its sign, as PRINT USING shows it.
  const bool negative = number.negative && (value != 0);
  if (integerDigits + (negative ? 1 : 0) > 2) {
    std::string text = numberTextOf(value, "number by mask");
    if (text[0] == ' ') text.erase(0, 1);
    return "%" + text + " ";
  }
  // Fixed digits: integerDigits before the point, three after.
  std::string fixed;
  if (zero) {
    fixed = std::string(integerDigits + Decimals, '0');
  } else {
    const int leadingZeros = integerDigits - number.pointPosition;
    fixed = std::string(leadingZeros, '0') + number.digits;
    fixed.resize(integerDigits + Decimals, '0');
  }
  std::string text = (negative ? "-" : "") + fixed.substr(0, integerDigits) + "." + fixed.substr(integerDigits);
  return std::string(6 - text.size(), ' ') + text;
}

double power(double base, double exponent) {
  if (base < 0 && std::trunc(exponent) != exponent) {
    throw BasicError(error::IllegalFunctionCall, "power: negative base to a fractional exponent");
  }
  if (base == 0 && exponent < 0) {
    throw BasicError(error::DivisionByZero, "power: zero to a negative exponent");
  }
  const long double result = std::pow(static_cast<long double>(base), static_cast<long double>(exponent));
  if (std::isfinite(base) && std::isfinite(exponent) && !(std::fabs(result) <= std::numeric_limits<double>::max())) {
    throw BasicError(error::Overflow, "power: result out of range");
  }
  return static_cast<double>(result);
}

}  // namespace stabcrit::platform
