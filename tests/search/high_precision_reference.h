#pragma once
// An independent evaluation of the special functions and the built-in
// examples in 50 significant digits, rounded to single at the same points as
// the program rounds (arguments passed, function values, example values).
// It shares no code with src/search, so the tests can hold the extended-
// precision implementation against it.
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cstdlib>
#include <ios>
#include <string>

namespace stabcrit::search::reference {

using Big = boost::multiprecision::cpp_bin_float_50;

// Correctly rounded to single through a decimal text long enough to be exact
// for the purpose (strtof rounds the decimal correctly).
inline float toSingle(const Big& value) {
  const std::string text = value.str(60, std::ios_base::scientific);
  return std::strtof(text.c_str(), nullptr);
}

inline float singular() { return 1E10f; }

// phi1 written as x^2 / (3 (1 - x cot x)) would hide the guard, so the
// reference keeps the products but orders them differently from the program.
inline float F1(float argument) {
  const Big x = argument;
  const Big d = sin(x) - x * cos(x);
  if (d == 0) return singular();
  return toSingle(sin(x) * x * x / d / 3);
}

inline float F2(float argument) {
  const Big x = argument;
  const Big h = x / 2;
  const Big sh = sin(h), ch = cos(h);
  const Big halfTerm = sh - h * ch;
  if (halfTerm == 0 || sh == 0 || ch == 0) return singular();
  return toSingle((sin(x) - x * cos(x)) * x * ch / (sh * ch * halfTerm * 16));
}

inline float F4(float x) { return F1(x / 2); }

inline float H1(float argument) {
  const Big x = argument;
  const Big d = sin(x) - x * cos(x);
  if (d == 0) return singular();
  return toSingle(cos(x) * x * x * x / d / 3);
}

inline float H2(float x) { return H1(x / 2); }

// A decimal constant of the program is the double nearest to it.
inline Big constant(double value) { return Big(value); }

inline float scaled(const Big& factor, float x) { return toSingle(factor * Big(x)); }

inline float example(int item, float x) {
  switch (item) {
    case 1:
    case 5: return toSingle((Big(F2(scaled(2, x))) + 3) * (Big(F2(x)) + constant(1.5)) - Big(9) / 16);
    case 2: {
      const Big root = sqrt(Big(1) / constant(2.5));
      const Big f4 = F4(x);
      return toSingle(Big(F2(x)) * (Big(H2(x)) / 18 + Big(H1(scaled(root, x))) / 54) - f4 * f4 / 36);
    }
    case 3: {
      const float scaledX = scaled(constant(1.53), x);
      const Big f1 = F1(scaledX);
      const Big share = f1 / 27;
      return toSingle((constant(0.75) + constant(0.33) * f1) * ((Big(H1(x)) + Big(H1(scaledX))) / 243) - share * share);
    }
    case 4: {
      const Big f1 = F1(x);
      return toSingle((f1 + 1) * (constant(0.111) + constant(0.444) * Big(H2(scaled(constant(0.633), x))) +
                                  constant(0.111) * Big(H1(x))) -
                      constant(0.111) * (f1 * f1));
    }
  }
  std::abort();
}

}  // namespace stabcrit::search::reference
