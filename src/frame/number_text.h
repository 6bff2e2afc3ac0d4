#pragma once
// The numbers of a frame file, read exactly: a decimal ("4", "-0.5", "1e-3",
// ".25") or a fraction of two whole numbers ("1/3", "-2/7"). Their size is
// bounded, so that no text can ask for a rational of a billion digits.
#include <string>
#include <string_view>
#include <variant>

#include "frame/exact_rational.h"

namespace stabcrit::frame {

inline constexpr std::size_t MaxNumberDigits = 40;  // in a mantissa, a numerator or a denominator
inline constexpr long MaxDecimalExponent = 100;     // 1e100 and 1e-100 are the extremes

struct NumberProblem {
  std::size_t offset = 0;  // 0-based, in the text
  std::string message;
};

std::variant<ExactRational, NumberProblem> readNumber(std::string_view text);

}  // namespace stabcrit::frame
