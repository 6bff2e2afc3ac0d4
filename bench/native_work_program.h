#pragma once
// Work programs as a C++ programmer would write them natively: what kestrol
// computes, with nothing interpreted. The nine functions' formulas as
// bucl2.bas has them (each guard an if), the double-precision sin and cos that
// kestrol calls, arguments and results of the functions rounded to float as
// DEF FN rounds them, and the sampling loop's X a float stepped as the work
// program steps it. The arithmetic is long double, as kestrol's, or double,
// as a C++ programmer writes it. These are the references the runner is
// measured against.
#include <cstdio>

namespace stabcrit::bench {

// What the native loop computes in.
enum class Arithmetic { LongDouble, Double };

// The function sampled.
enum class Work {
  // fnu(x) of the help page's example,
  // fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36.
  HelpExample,
  // LongFunctionTranslation, twenty terms.
  LongFunction,
};

// A function of twenty terms over all nine functions, the built-in ones and
// the operators, in the work program's syntax: a user's function of some
// length, where the interpreter's share of the time shows more than in the
// help page's example.
inline constexpr const char* LongFunctionTranslation =
    "fna(X)+fnb(X)/2+fnc(X)/3-fnd(X)/4+fny(X)/5-fnz(X)/6+fnu1(X)/7+fnu2(X)/8-fnu3(X)/9+SIN(X)/10"
    "-COS(X)/11+X*X/12-X/13+fna(X/2)/14+fnb(X/3)/15-fny(X/2)/16+fnd(2*X)/17+SQR(X+1)/18-EXP(-X)/19+ATN(X)/20";

// fnu of the work at x.
float nativeValue(Work work, Arithmetic arithmetic, float x);

// The work program's loop: from xmin while x <= xmax, x += step in single
// precision, each value written to out as a line, as PRINT # writes it (a
// blank, the shortest digits, a blank, CR LF). Returns the number of values;
// -1 when a write fails.
long writeNativeSamples(float xmin, float xmax, float step, std::FILE* out, Work work = Work::HelpExample,
                        Arithmetic arithmetic = Arithmetic::LongDouble);

}  // namespace stabcrit::bench
