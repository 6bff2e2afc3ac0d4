/*
 * Keeps each formula in long double and builds the single versions on top by narrowing the result.
 * The half-argument functions call F1 or H1 of their own precision, because the names inside
 * extended hide the outer ones. Denominators are compared with exact 0, so a point merely near a
 * singular one gives the ordinary, possibly huge, quotient.
 */
#include "search/special_functions.h"

#include <cmath>

namespace stabcrit::search {
namespace extended {
namespace {
// Exactly representable as a float, so the single versions return SingularValue itself.
constexpr long double Singular = 1E10L;
}  // namespace

// For x = pi / 2 the denominator is about 1 and the result about 0.822.
long double F1(long double x) {
  const long double s = std::sin(x);
  const long double denominator = s - x * std::cos(x);
  if (denominator == 0) return Singular;
  return x * x * s / (3 * denominator);
}

long double F2(long double x) {
  const long double half = x / 2;
  const long double sinHalf = std::sin(half);
  const long double cosHalf = std::cos(half);
  const long double halfTerm = sinHalf - half * cosHalf;
  // cosHalf is also a factor of the numerator, but a 0 there would still make 0 / 0, which is not
  // a number.
  if (halfTerm == 0 || sinHalf == 0 || cosHalf == 0) return Singular;
  const long double numerator = x * cosHalf * (std::sin(x) - x * std::cos(x));
  return numerator / (16 * sinHalf * cosHalf * halfTerm);
}

long double F4(long double x) { return F1(x / 2); }

long double H1(long double x) {
  const long double c = std::cos(x);
  const long double denominator = std::sin(x) - x * c;
  if (denominator == 0) return Singular;
  return x * x * x * c / (3 * denominator);
}

long double H2(long double x) { return H1(x / 2); }

}  // namespace extended

// The single versions round only at the two ends: the argument arrives as a
// single, the extended result is rounded once.
float F1(float x) { return static_cast<float>(extended::F1(x)); }
float F2(float x) { return static_cast<float>(extended::F2(x)); }
float F4(float x) { return F1(x / 2); }
float H1(float x) { return static_cast<float>(extended::H1(x)); }
float H2(float x) { return H1(x / 2); }

}  // namespace stabcrit::search
