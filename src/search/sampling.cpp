/*
 * Steps x from one limit to the other and stores a value per pass; the example variant runs this
 * loop on the shared variables and sets SampleCount only after it, so the callback still sees the
 * earlier count.
 */
#include "search/sampling.h"

#include <cmath>
#include <cstddef>

#include "search/built_in_examples.h"

namespace stabcrit::search {

SamplingOutcome sampleFunction(float xmin, float xmax, float step, std::span<float> table, const SampledFunction& value,
                               const PassCallback& afterPass) {
  SamplingOutcome outcome;
  const bool downwards = std::signbit(step);
  auto beforeLimit = [&](float x) { return downwards ? x >= xmax : x <= xmax; };
  std::size_t count = 0;
  // x carries the rounding of each addition, so late samples can lie slightly off xmin + i * step.
  for (float x = xmin; beforeLimit(x); x += step) {
    // Tested after the limit, so a table filled exactly by the last sample is not reported full:
    // from 0 by 1, three places suffice for xmax 2, but xmax 3 sets tableFull.
    if (count == table.size()) {
      outcome.tableFull = true;
      break;
    }
    table[count++] = value(x);
    if (afterPass) afterPass();
  }
  outcome.count = static_cast<int>(count);
  return outcome;
}

SamplingOutcome sampleExample(int item, state::ProgramVariables& variables, const PassCallback& afterPass) {
  exampleText(item);  // rejects an item that is not an example before anything is changed
  const SamplingOutcome outcome = sampleFunction(
      variables.Xmin, variables.Xmax, variables.Step, variables.SampleValues,
      [item](float x) { return exampleValue(item, x); }, afterPass);
  variables.SampleCount = static_cast<std::int16_t>(outcome.count);
  return outcome;
}

}  // namespace stabcrit::search
