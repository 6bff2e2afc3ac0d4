/*
 * Parses a number's text into an exact rational, or into a problem with the offset where reading
 * failed. After the sign, a slash anywhere selects the fraction reader and its absence the decimal
 * reader. Both collect digit runs, insist that the whole text is used up, and check the size
 * limits before any rational is built from the digits.
 */
#include "frame/number_text.h"

namespace stabcrit::frame {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

using Result = std::variant<ExactRational, NumberProblem>;

Result problem(std::size_t offset, std::string message) { return NumberProblem{offset, std::move(message)}; }

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// What is wrong with a text that is neither form.
Result notANumber(std::string_view text, std::size_t at) {
  if (text.find(',') != std::string_view::npos)
    return problem(text.find(','), quoted(text) + " is not a number: the decimal point is '.', not ','");
  return problem(at, quoted(text) + " is not a number: write a decimal (4, 0.5, 1e-3) or a fraction (1/3)");
}

// The digits from text[i], advancing i.
std::string_view digitsAt(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  return text.substr(start, i - start);
}

// The last digit is kept, so "000" becomes "0", while an empty run stays empty and callers can
// still detect missing digits.
std::string_view withoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  return digits;
}

Result tooLong(std::string_view text, std::size_t at) {
  return problem(at, quoted(text) + " has more than " + std::to_string(MaxNumberDigits) + " digits");
}

// digits * 10^exponent, with the sign.
ExactRational scaled(bool negative, const std::string& digits, long exponent) {
  const std::string sign = negative ? "-" : "";
  if (exponent >= 0) return ExactRational::fromDigits(sign + digits + std::string(exponent, '0'), "1");
  return ExactRational::fromDigits(sign + digits, "1" + std::string(-exponent, '0'));
}

Result readFraction(std::string_view text, bool negative, std::size_t start, std::size_t slash) {
  std::size_t i = start;
  const std::string_view numerator = withoutLeadingZeros(digitsAt(text, i));
  // The digits must end right at the slash: "1.5/2" stops at the point and is refused. The same
  // test against the end of the text below refuses "1/2/3".
  if (numerator.empty() || i != slash) return notANumber(text, i);
  i = slash + 1;
  const std::string_view denominator = withoutLeadingZeros(digitsAt(text, i));
  if (denominator.empty() || i != text.size()) return notANumber(text, i);
  if (numerator.size() > MaxNumberDigits) return tooLong(text, start);
  if (denominator.size() > MaxNumberDigits) return tooLong(text, slash + 1);
  // Leading zeros are already gone, so this one comparison also catches "1/000".
  if (denominator == "0") return problem(slash + 1, quoted(text) + " divides by 0");
  return ExactRational::fromDigits((negative ? "-" : "") + std::string(numerator), std::string(denominator));
}

Result readDecimal(std::string_view text, bool negative, std::size_t start) {
  std::size_t i = start;
  std::string digits(digitsAt(text, i));
  long exponent = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::string_view fraction = digitsAt(text, i);
    // The point is dropped and the exponent makes up for it: "12.50e-1" gives digits 1250 and
    // exponent -2, then -3 after the power, which is 1.25.
    digits += fraction;
    exponent -= static_cast<long>(fraction.size());
  }
  // One side of the point may be empty, as in ".25" or "4.", but not both.
  if (digits.empty()) return notANumber(text, i);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const std::size_t at = i++;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    const std::string_view power = withoutLeadingZeros(digitsAt(text, i));
    if (power.empty()) return notANumber(text, i);
    if (i != text.size()) return notANumber(text, i);
    // The length test comes first, so stol sees at most four digits and cannot overflow.
    if (power.size() > 4 || std::stol(std::string(power)) > MaxDecimalExponent)
      return problem(at, quoted(text) + " is out of range: the exponent goes from -" +
                             std::to_string(MaxDecimalExponent) + " to " + std::to_string(MaxDecimalExponent));
    exponent += negativeExponent ? -std::stol(std::string(power)) : std::stol(std::string(power));
  }
  if (i != text.size()) return notANumber(text, i);
  // Stripping waits until both digit runs are joined, so 0.005 counts as one digit, not four.
  const std::string_view significant = withoutLeadingZeros(digits);
  if (significant.size() > MaxNumberDigits) return tooLong(text, start);
  // The value's order of magnitude stays within the exponent's range too.
  const long magnitude = exponent + static_cast<long>(significant.size());
  // 1e100 has magnitude 101 and 1e-100 has -99, the two limits; 12e100 reaches 102 and is refused.
  // Together with the digit limit this keeps the zeros that scaled appends to 139 at most for a
  // nonzero value. Zero has no magnitude and is exempt.
  if (significant != "0" && (magnitude > MaxDecimalExponent + 1 || magnitude < 1 - MaxDecimalExponent))
    return problem(start, quoted(text) + " is out of range: from 1e-" + std::to_string(MaxDecimalExponent) + " to 1e" +
                              std::to_string(MaxDecimalExponent));
  return scaled(negative, std::string(significant), exponent);
}

}  // namespace

std::variant<ExactRational, NumberProblem> readNumber(std::string_view text) {
  if (text.empty()) return problem(0, "a number is missing");
  std::size_t start = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    start = 1;
  }
  // The text is passed on whole with a start index, so reported offsets still count the sign.
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) return readFraction(text, negative, start, slash);
  return readDecimal(text, negative, start);
}

}  // namespace stabcrit::frame
