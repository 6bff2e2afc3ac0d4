#include "search/built_in_examples.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/basic/basic_error.h"
#include "search/special_functions.h"

namespace stabcrit::search {
namespace {

constexpr std::array<std::string_view, 5> Texts = {
    "(F2(x) + 1.5)*(F2(2*x) + 3) - 9/16",
    "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36",
    "(0.75+0.33*F1(1.53*x))*((H1(x)+H1(1.53*x))/243)-(F1(1.53*x)/27)^2",
    "(F1(x)+1)*(0.111+0.444*H2(0.633*x)+0.111*H1(x))-0.111 * (F1(x)^2)",
    "(F2(x) + 1.5)*(F2(2*x) + 3) - 9/16",
};

void checkItem(int item) {
  if (item < FirstExampleItem || item > LastExampleItem) {
    throw platform::InternalError("built-in example " + std::to_string(item) + " does not exist (items are 1 to 5)");
  }
}

// One formula for both precisions. `Real` is the type of the argument that the
// special functions take (float or long double); `arg` forms a scaled argument
// in extended precision and hands it over in that type. The functions give
// their values as long double, so that every operation below is extended
// (a float or double operand would otherwise pull the operation down to it).
template <typename Real, typename Functions>
long double evaluate(int item, Real x, const Functions& fn) {
  auto arg = [](long double factor, Real value) { return static_cast<Real>(factor * value); };
  switch (item) {
    case 1:
    case 5: {
      const long double f2Twice = fn.F2(arg(2, x));
      const long double f2 = fn.F2(x);
      return (f2Twice + 3) * (f2 + 1.5) - 9.0 / 16;
    }
    case 2: {
      const long double root = std::sqrt(1 / 2.5L);
      const long double f4 = fn.F4(x);
      return fn.F2(x) * (fn.H2(x) / 18 + fn.H1(arg(root, x)) / 54) - f4 * f4 / 36;
    }
    case 3: {
      const long double f1Scaled = fn.F1(arg(1.53, x));
      const long double h1Sum = fn.H1(x) + fn.H1(arg(1.53, x));
      const long double share = f1Scaled / 27;
      return (0.75 + 0.33 * f1Scaled) * (h1Sum / 243) - share * share;
    }
    case 4: {
      const long double f1 = fn.F1(x);
      return (f1 + 1) * (0.111 + 0.444 * fn.H2(arg(0.633, x)) + 0.111 * fn.H1(x)) - 0.111 * (f1 * f1);
    }
  }
  checkItem(item);
  return 0;
}

// The single-precision functions, their values widened exactly.
struct SingleFunctions {
  long double F1(float x) const { return search::F1(x); }
  long double F2(float x) const { return search::F2(x); }
  long double F4(float x) const { return search::F4(x); }
  long double H1(float x) const { return search::H1(x); }
  long double H2(float x) const { return search::H2(x); }
};

struct ExtendedFunctions {
  long double F1(long double x) const { return extended::F1(x); }
  long double F2(long double x) const { return extended::F2(x); }
  long double F4(long double x) const { return extended::F4(x); }
  long double H1(long double x) const { return extended::H1(x); }
  long double H2(long double x) const { return extended::H2(x); }
};

}  // namespace

std::string_view exampleText(int item) {
  checkItem(item);
  return Texts[item - 1];
}

float exampleValue(int item, float x) { return static_cast<float>(evaluate(item, x, SingleFunctions{})); }

long double exampleValueExtended(int item, long double x) { return evaluate(item, x, ExtendedFunctions{}); }

}  // namespace stabcrit::search
