#pragma once
// The work program of the help page's example as a C++ programmer would write
// it natively: what kestrol computes, with nothing interpreted. The nine
// functions' formulas as bucl2.bas has them (each guard an if), the
// double-precision sin and cos that kestrol calls, the arithmetic in long
// double as kestrol's, arguments and results of the functions rounded to float
// as DEF FN rounds them, and the sampling loop's X a float stepped as the work
// program steps it. This is the reference the runner is measured against.
#include <cstdio>

namespace stabcrit::bench {

// fnu(x) of the help page's example,
// fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36.
float nativeHelpExample(float x);

// The work program's loop: from xmin while x <= xmax, x += step in single
// precision, each value written to out as a line, as PRINT # writes it (a
// blank, the shortest digits, a blank, CR LF). Returns the number of values;
// -1 when a write fails.
long writeNativeSamples(float xmin, float xmax, float step, std::FILE* out);

}  // namespace stabcrit::bench
