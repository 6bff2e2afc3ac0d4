#pragma once
// The sampling loop of the built-in examples: x runs in single precision from
// Xmin while it has not passed Xmax, one value per pass, x += Step rounded to
// single after each pass. The loop also stops once the table is full, so a
// step of 0 or one too small for the interval cannot hang the program.
#include <functional>
#include <span>

#include "state/program_variables.h"

namespace stabcrit::search {

// Called after every pass; the screen code reaches the machine's step
// boundary there (trapped keys, display).
using PassCallback = std::function<void()>;
using SampledFunction = std::function<float(float)>;

struct SamplingOutcome {
  int count = 0;
  // True when the loop stopped because the table had no room left while x
  // had not yet passed the limit.
  bool tableFull = false;
};

// Fills table[0..count-1] with value(x) for x = xmin, xmin + step, ... The
// test before each pass is x <= xmax, or x >= xmax for a step whose sign bit
// is set; with xmin beyond xmax there is no sample at all.
SamplingOutcome sampleFunction(float xmin, float xmax, float step, std::span<float> table, const SampledFunction& value,
                               const PassCallback& afterPass);

// Samples built-in example `item` (1..5) over Xmin..Xmax by Step into
// SampleValues and SampleCount.
SamplingOutcome sampleExample(int item, state::ProgramVariables& variables, const PassCallback& afterPass);

}  // namespace stabcrit::search
