#pragma once
// The help page's example, F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36,
// evaluated natively with the program's special functions, as the program
// computes its built-in examples (in extended precision throughout; the work
// program's own computation natively is native_work_program.h).
#include <vector>

namespace stabcrit::bench {

// The function text as the user types it, and as the translation writes it
// after "def fnu(x)=" in work1.bas.
inline constexpr const char* HelpExampleText = "F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36";
inline constexpr const char* HelpExampleTranslation = "fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36";

// As the built-in examples are computed: the special functions take single
// arguments (sqr(1/2.5)*x formed in extended precision and rounded), the
// combination runs in extended precision, the value is rounded to single.
float helpExampleValue(float x);

// The sample points of the work program's loop: x from xmin while x <= xmax,
// x += step rounded to single after each pass (kestrol's single-precision X).
std::vector<float> samplePoints(float xmin, float xmax, float step);

}  // namespace stabcrit::bench
