#pragma once
// The special functions of bar stability theory, phi and eta in the textbooks:
// F1, F2, F4 (= F1(x/2)), H1 and H2 (= H1(x/2)). Each takes and gives a single
// value; the formula runs in extended precision (long double, the x87 format
// on x86-64) and at a singular point, where a denominator is exactly 0 in
// that precision, the function gives 1E10 instead of dividing by zero.
namespace stabcrit::search {

inline constexpr float SingularValue = 1E10f;

// x^2 sin x / (3 (sin x - x cos x))
float F1(float x);
// x cos(x/2) (sin x - x cos x) / (16 sin(x/2) cos(x/2) (sin(x/2) - (x/2) cos(x/2)))
float F2(float x);
// F1(x/2); halving a single is exact, so the argument passed on is x/2 itself.
float F4(float x);
// x^3 cos x / (3 (sin x - x cos x))
float H1(float x);
// H1(x/2)
float H2(float x);

// The same formulas without rounding the argument or the result to single,
// for refining a root beyond the single-precision samples. 1E10 at the same
// singular points.
namespace extended {
long double F1(long double x);
long double F2(long double x);
long double F4(long double x);
long double H1(long double x);
long double H2(long double x);
}  // namespace extended

}  // namespace stabcrit::search
