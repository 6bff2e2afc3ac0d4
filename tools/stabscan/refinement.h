#pragma once
// What each bracket is and where exactly it lies, from the function in double
// precision; and the samples where |f| dips towards 0 without a sign change.
//
// Root or pole: the bracket is halved again and again, keeping the sign
// change inside, and |f| is watched at its two ends. At a root both ends fall
// towards 0 (the larger end shrinks with the width); at a pole both grow (the
// smaller end grows as the width shrinks). After h halvings a change by more
// than 2^(h/2) decides; when neither end moves that much the function jumps
// between bounded values (a discontinuity, such as the 1E10 a special
// function gives at a singular point of its formula). No magnitude is ever
// compared with a fixed threshold: the built-in examples have roots next to
// samples of 1E10 and poles with samples below 1.
//
// A root is then refined by TOMS 748 to a bracket of 1e-12, and flagged when
// a pole lies within one step of it: a pole of the brackets, or one of any
// order that the grid search below finds (an even pole next to a root leaves
// no sign change of its own and may share the root's sampling interval).
//
// Possible double root (the sample rule): sample i, not at either end, with
// both neighbours of one sign and sample i of that sign or 0, |f(i)| smaller
// than |f(i-1)| and |f(i+1)|, where the parabola through the three samples
// reaches down to a tenth of |f(i)| or below (through 0 when the function
// touches or crosses 0 twice between two samples). Triples that hold the
// singular value 1E10 say nothing about the shape and are left out.
// Refinement minimises |f| between samples i-1 and i+1: a minimum through 0
// gives two roots ("pair"); one within 1e-9 of the neighbours' |f| is a
// double root as far as double precision can tell ("double"); otherwise the
// dip stays clear of 0 ("clear").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "function_source.h"
#include "sample_scan.h"

namespace stabcrit::stabscan {

enum class Verdict { Root, Pole, Jump, Undetermined };
std::string_view verdictName(Verdict verdict);

struct BracketFinding {
  Verdict verdict = Verdict::Undetermined;
  double location = 0;             // the root, or where the pole or jump lies
  std::optional<double> nearPole;  // a pole within one step of a root: where it lies
  std::string note;                // why it is undetermined
};

enum class MinimumVerdict { NotRefined, Double, Pair, Clear };
std::string_view minimumVerdictName(MinimumVerdict verdict);

struct MinimumFinding {
  int index = 0;  // the sample with the smallest |f|
  MinimumVerdict verdict = MinimumVerdict::NotRefined;
  double location = 0;        // where |f| is smallest
  double value = 0;           // f there
  std::vector<double> roots;  // the two roots of a pair
};

// The candidates of the sample rule above, not refined.
std::vector<MinimumFinding> findMinima(const SampleSet& samples);
// The same candidates, each refined in double precision.
std::vector<MinimumFinding> refineMinima(FunctionSource& source, const SampleSet& samples);

// The root between a and b (a < b, f(a) and f(b) of opposite signs or one of
// them 0) to a bracket of 1e-12 (or 4 ulps) by TOMS 748; throws when the
// solver fails.
double refineRoot(FunctionSource& source, double a, double fa, double b, double fb);

struct Refinement {
  std::vector<BracketFinding> brackets;  // one per bracket, in order
  std::vector<MinimumFinding> minima;
};

Refinement refine(FunctionSource& source, const SampleSet& samples, const std::vector<Bracket>& brackets, float step);

}  // namespace stabcrit::stabscan
