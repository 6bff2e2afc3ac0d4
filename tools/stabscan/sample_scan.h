#pragma once
// The program's sampling loop over the interval and its bracket search, for
// any number of samples up to MaxSamples (the program itself stops at 5001).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "function_source.h"
#include "scan_options.h"

namespace stabcrit::stabscan {

inline constexpr std::int64_t MaxSamples = 10'000'000;

// How many passes the loop makes, or why it would not end.
struct SampleCount {
  std::int64_t count = 0;
};
struct TooManySamples {};
struct StepTooSmall {
  float x = 0;  // where x + step rounds back to x
};
using SampleCountResult = std::variant<SampleCount, TooManySamples, StepTooSmall>;

SampleCountResult countSamples(float from, float to, float step);

// Sample i is f[i] = value at x[i]; x[i] is the loop's x, which drifts from
// from + i * step by the single-precision additions.
struct SampleSet {
  std::vector<float> x;
  std::vector<float> f;
  std::size_t size() const { return f.size(); }
};

// Samples `count` points (as countSamples gave) by the program's loop.
// Throws EvaluationFailure when the function cannot be computed at a sample.
SampleSet sampleSource(FunctionSource& source, const ScanOptions& options, std::int64_t count);

// One sign change as the results screen records and prints it.
struct Bracket {
  int index = 0;        // RootIndex: the sample at the change
  int previous = 0;     // the last sample before it that is not 0 (index - 1 unless samples are 0)
  float low = 0;        // RootLow
  float high = 0;       // RootHigh
  std::string lowText;  // "##.###" texts of the labels
  std::string highText;
};

// Every sign change of the samples, by the program's bracket search and
// SignState rule, as the first search of a run (SignState 0) sees them.
std::vector<Bracket> findBrackets(const SampleSet& samples, float step, float xmin);

}  // namespace stabcrit::stabscan
