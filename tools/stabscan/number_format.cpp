/*
 * Formats numbers through one template that keeps the argument's own type, so 0.1f gives 0.1 and
 * not 0.10000000149011612, the digits of its double value.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "report.h"

namespace stabcrit::stabscan {
namespace {

template <typename Real>
std::string shortest(Real value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string shortestText(float value) { return shortest(value); }
std::string shortestText(double value) { return shortest(value); }

}  // namespace stabcrit::stabscan
