#include "native_work_program.h"

#include <charconv>
#include <cmath>

namespace stabcrit::bench {
namespace {

using Real = long double;

constexpr float Singular = 1E10f;  // what bucl2.bas gives where a denominator is 0

// The double-precision library, as kestrol calls it.
Real sine(Real x) { return std::sin(static_cast<double>(x)); }
Real cosine(Real x) { return std::cos(static_cast<double>(x)); }

// fna: x^2 sin x / (3 (sin x - x cos x)).
float F1(float a) {
  const Real x = a, s = sine(x), d = s - x * cosine(x);
  if (d == 0) return Singular;
  return static_cast<float>(x * x * s / (3 * d));
}

// fnb: x cos(x/2) (sin x - x cos x) / (16 sin(x/2) cos(x/2) (sin(x/2) - x/2 cos(x/2))).
float F2(float b) {
  const Real x = b, h = x / 2, sh = sine(h), ch = cosine(h), t = sh - h * ch;
  const Real denominator = sh * ch * t;
  if (denominator == 0) return Singular;
  return static_cast<float>(x * ch * (sine(x) - x * cosine(x)) / (16 * sh * ch * t));
}

// fnd: F1(x/2), written out.
float F4(float d) {
  const Real x = d, h = x / 2, s = sine(h), q = s - h * cosine(h);
  if (q == 0) return Singular;
  return static_cast<float>(h * x / 2 * s / (3 * q));
}

// fny: x^3 cos x / (3 (sin x - x cos x)).
float H1(float y) {
  const Real x = y, c = cosine(x), d = sine(x) - x * c;
  if (d == 0) return Singular;
  return static_cast<float>(x * x * x * c / (3 * d));
}

// The constant SQR(1/2.5), as the runner folds it.
const Real Root = std::sqrt(1 / 2.5L);

}  // namespace

float nativeHelpExample(float x) {
  const Real X = x;
  const Real f4 = F4(x);
  const Real value =
      F1(x) * (static_cast<Real>(F2(x)) / 18 + static_cast<Real>(H1(static_cast<float>(Root * X))) / 54) - f4 * f4 / 36;
  return static_cast<float>(value);
}

long writeNativeSamples(float xmin, float xmax, float step, std::FILE* out) {
  long count = 0;
  char line[48];
  for (float x = xmin; step >= 0 ? x <= xmax : x >= xmax; x += step) {
    line[0] = ' ';
    char* end = std::to_chars(line + 1, line + sizeof line - 3, nativeHelpExample(x)).ptr;
    *end++ = ' ';
    *end++ = '\r';
    *end++ = '\n';
    if (std::fwrite(line, 1, static_cast<std::size_t>(end - line), out) != static_cast<std::size_t>(end - line))
      return -1;
    ++count;
  }
  return count;
}

}  // namespace stabcrit::bench
