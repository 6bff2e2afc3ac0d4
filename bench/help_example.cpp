/*
 * Evaluates a fixed combination of F1, F2, F4 and H1 at one point, and builds the float grid for
 * sampling it.
 */
#include "help_example.h"

#include <cmath>

#include "search/special_functions.h"

namespace stabcrit::bench {

float helpExampleValue(float x) {
  namespace search = stabcrit::search;
  const long double root = std::sqrt(1 / 2.5L);
  const long double f4 = search::F4(x);
  const long double h1 = search::H1(static_cast<float>(root * x));
  const long double value = search::F1(x) * (search::F2(x) / 18.0L + h1 / 54) - f4 * f4 / 36;
  return static_cast<float>(value);
}

std::vector<float> samplePoints(float xmin, float xmax, float step) {
  std::vector<float> points;
  // Rounding adds up over the passes: 0 to 6.28 by 0.01 gives 628 points, not 629.
  for (float x = xmin; x <= xmax; x += step) points.push_back(x);
  return points;
}

}  // namespace stabcrit::bench
