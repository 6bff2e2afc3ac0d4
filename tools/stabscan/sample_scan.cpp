#include "sample_scan.h"

#include <cmath>

#include "platform/basic/basic_error.h"
#include "platform/basic/basic_strings.h"
#include "search/bracket_search.h"
#include "search/sampling.h"

namespace stabcrit::stabscan {

SampleCountResult countSamples(float from, float to, float step) {
  // The test and the addition of the sampling loop (search/sampling.h), run
  // without evaluating anything.
  const bool downwards = std::signbit(step);
  std::int64_t count = 0;
  for (float x = from; downwards ? x >= to : x <= to;) {
    if (++count > MaxSamples) return TooManySamples{};
    const float next = x + step;
    if (next == x) return StepTooSmall{x};
    x = next;
  }
  return SampleCount{count};
}

SampleSet sampleSource(FunctionSource& source, const ScanOptions& options, std::int64_t count) {
  SampleSet samples;
  samples.f.resize(static_cast<std::size_t>(count));
  samples.x.reserve(static_cast<std::size_t>(count));
  auto value = [&](float x) {
    samples.x.push_back(x);
    return source.sampled(x);
  };
  const search::SamplingOutcome outcome =
      search::sampleFunction(options.from, options.to, options.step, samples.f, value, nullptr);
  if (outcome.tableFull || outcome.count != count)
    throw platform::InternalError("the sampling loop took " + std::to_string(outcome.count) + " samples where " +
                                  std::to_string(count) + " were counted");
  return samples;
}

std::vector<Bracket> findBrackets(const SampleSet& samples, float step, float xmin) {
  // The program's tables hold RootCapacity brackets. A run of RootCapacity + 1
  // samples that starts on the last sample of the run before cannot change
  // sign more often (its first sample sets SignState to what it already is),
  // so the search runs window by window and no change is lost.
  constexpr std::size_t Window = search::RootCapacity + 1;
  std::vector<Bracket> brackets;
  search::RootTables roots;
  const std::span<const float> all(samples.f);
  int previous = 0;  // last sample that is not 0
  std::size_t scanned = 0;
  for (std::size_t start = 0; start < all.size(); start += Window - 1) {
    const std::span<const float> window = all.subspan(start, std::min(Window, all.size() - start));
    search::bracketSearch(window, step, xmin, roots);
    for (int j = 0; j < roots.RootCount; ++j) {
      const int index = static_cast<int>(start) + static_cast<int>(roots.RootIndex[static_cast<std::size_t>(j)]);
      Bracket bracket;
      bracket.index = index;
      for (; scanned < static_cast<std::size_t>(index); ++scanned) {
        if (all[scanned] != 0) previous = static_cast<int>(scanned);
      }
      bracket.previous = previous;
      const search::BracketEnds ends = search::bracketEnds(index, step, xmin);
      bracket.low = ends.low;
      bracket.high = ends.high;
      bracket.lowText = platform::numberByMask(ends.low);
      bracket.highText = platform::numberByMask(ends.high);
      brackets.push_back(std::move(bracket));
    }
    if (start + Window >= all.size()) break;
  }
  return brackets;
}

}  // namespace stabcrit::stabscan
