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
  // LONG_FUNCTION of bench/run: twenty terms over all nine functions, the
  // built-in ones and the operators, a user's function of some length, where
  // the interpreter's share of the time shows more than in the help page's
  // example.
  LongFunction,
};

// The work program's loop: from xmin while x <= xmax, x += step in single
// precision, each value written to out as a line, as PRINT # writes it (a
// blank, the shortest digits, a blank, CR LF). Returns the number of values;
// -1 when a write fails.
long writeNativeSamples(float xmin, float xmax, float step, std::FILE* out, Work work = Work::HelpExample,
                        Arithmetic arithmetic = Arithmetic::LongDouble);

}  // namespace stabcrit::bench
