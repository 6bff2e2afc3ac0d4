#include "native_work_program.h"

#include <charconv>
#include <cmath>

namespace stabcrit::bench {
namespace {

constexpr float Singular = 1E10f;  // what bucl2.bas gives where a denominator is 0

// The nine functions are inlined where they are used (always_inline), as a
// compiler does with a function called once: their sines and cosines of one
// argument are then computed once for all of them (three sincos per point of
// the help page's example), which a template called from two places would not
// get.

// The double-precision library, as kestrol calls it.
template <class Real>
Real sine(Real x) {
  return std::sin(static_cast<double>(x));
}
template <class Real>
Real cosine(Real x) {
  return std::cos(static_cast<double>(x));
}

// fna: x^2 sin x / (3 (sin x - x cos x)); fnc is the same.
template <class Real>
[[gnu::always_inline]] inline float F1(float a) {
  const Real x = a, s = sine(x), d = s - x * cosine(x);
  if (d == 0) return Singular;
  return static_cast<float>(x * x * s / (3 * d));
}

// fnb: x cos(x/2) (sin x - x cos x) / (16 sin(x/2) cos(x/2) (sin(x/2) - x/2 cos(x/2))).
template <class Real>
[[gnu::always_inline]] inline float F2(float b) {
  const Real x = b, h = x / 2, sh = sine(h), ch = cosine(h), t = sh - h * ch;
  const Real denominator = sh * ch * t;
  if (denominator == 0) return Singular;
  return static_cast<float>(x * ch * (sine(x) - x * cosine(x)) / (16 * sh * ch * t));
}

// fnd: F1(x/2), written out.
template <class Real>
[[gnu::always_inline]] inline float F4(float d) {
  const Real x = d, h = x / 2, s = sine(h), q = s - h * cosine(h);
  if (q == 0) return Singular;
  return static_cast<float>(h * x / 2 * s / (3 * q));
}

// fny: x^3 cos x / (3 (sin x - x cos x)).
template <class Real>
[[gnu::always_inline]] inline float H1(float y) {
  const Real x = y, c = cosine(x), d = sine(x) - x * c;
  if (d == 0) return Singular;
  return static_cast<float>(x * x * x * c / (3 * d));
}

// fnz: H1(x/2), written out.
template <class Real>
[[gnu::always_inline]] inline float H2(float z) {
  const Real h = static_cast<Real>(z) / 2, c = cosine(h), d = sine(h) - h * c;
  if (d == 0) return Singular;
  return static_cast<float>(h * h * h * c / (3 * d));
}

// fnu1: x tan x, with the double library's tan.
template <class Real>
[[gnu::always_inline]] inline float U1(float u) {
  const Real x = u;
  return static_cast<float>(x * static_cast<Real>(std::tan(static_cast<double>(x))));
}

// fnu2: x / sin x.
template <class Real>
[[gnu::always_inline]] inline float U2(float v) {
  const Real x = v, s = sine(x);
  if (s == 0) return Singular;
  return static_cast<float>(x / s);
}

// fnu3: x / cos x.
template <class Real>
[[gnu::always_inline]] inline float U3(float w) {
  const Real x = w, c = cosine(x);
  if (c == 0) return Singular;
  return static_cast<float>(x / c);
}

// An argument as DEF FN takes it, rounded to float.
template <class Real>
float argument(Real x) {
  return static_cast<float>(x);
}

// The constant SQR(1/2.5), as the runner folds it.
template <class Real>
const Real Root = std::sqrt(1 / static_cast<Real>(2.5L));

template <class Real>
float helpExample(float x) {
  const Real X = x;
  const Real f4 = F4<Real>(x);
  const Real value =
      F1<Real>(x) * (static_cast<Real>(F2<Real>(x)) / 18 + static_cast<Real>(H1<Real>(argument(Root<Real> * X))) / 54) -
      f4 * f4 / 36;
  return static_cast<float>(value);
}

// LONG_FUNCTION of bench/run, term by term.
template <class Real>
float longFunction(float x) {
  const Real X = x;
  auto r = [](float v) { return static_cast<Real>(v); };
  const Real value = r(F1<Real>(x)) + r(F2<Real>(x)) / 2 + r(F1<Real>(x)) / 3 - r(F4<Real>(x)) / 4 +
                     r(H1<Real>(x)) / 5 - r(H2<Real>(x)) / 6 + r(U1<Real>(x)) / 7 + r(U2<Real>(x)) / 8 -
                     r(U3<Real>(x)) / 9 + sine(X) / 10 - cosine(X) / 11 + X * X / 12 - X / 13 +
                     r(F1<Real>(argument(X / 2))) / 14 + r(F2<Real>(argument(X / 3))) / 15 -
                     r(H1<Real>(argument(X / 2))) / 16 + r(F4<Real>(argument(2 * X))) / 17 + std::sqrt(X + 1) / 18 -
                     static_cast<Real>(std::exp(static_cast<double>(-X))) / 19 +
                     static_cast<Real>(std::atan(static_cast<double>(X))) / 20;
  return static_cast<float>(value);
}

template <float (*Function)(float)>
long writeSamples(float xmin, float xmax, float step, std::FILE* out) {
  long count = 0;
  char line[48];
  for (float x = xmin; step >= 0 ? x <= xmax : x >= xmax; x += step) {
    line[0] = ' ';
    char* end = std::to_chars(line + 1, line + sizeof line - 3, Function(x)).ptr;
    *end++ = ' ';
    *end++ = '\r';
    *end++ = '\n';
    if (std::fwrite(line, 1, static_cast<std::size_t>(end - line), out) != static_cast<std::size_t>(end - line))
      return -1;
    ++count;
  }
  return count;
}

}  // namespace

// The loop is made once per function and arithmetic, so that nothing is
// chosen inside it.
long writeNativeSamples(float xmin, float xmax, float step, std::FILE* out, Work work, Arithmetic arithmetic) {
  const bool wide = arithmetic == Arithmetic::LongDouble;
  if (work == Work::HelpExample) {
    return wide ? writeSamples<&helpExample<long double>>(xmin, xmax, step, out)
                : writeSamples<&helpExample<double>>(xmin, xmax, step, out);
  }
  return wide ? writeSamples<&longFunction<long double>>(xmin, xmax, step, out)
              : writeSamples<&longFunction<double>>(xmin, xmax, step, out);
}

}  // namespace stabcrit::bench
