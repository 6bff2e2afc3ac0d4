#pragma once
// The help page's example, F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36,
// evaluated natively with the program's special functions. It is the work the
// runner does for each sample of the work program, without the interpreter.
#include <span>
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

// values[i] = helpExampleValue(points[i]); values must be as long as points.
void sampleHelpExample(std::span<const float> points, std::span<float> values);

}  // namespace stabcrit::bench
