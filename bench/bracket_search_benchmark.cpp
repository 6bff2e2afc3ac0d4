// The bracket search over a full sample table (5,001 samples of example 2
// from 0 by 0.002, with its sign changes and its 1E10 poles), against one pass
// over the same samples that only tests each sign.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "help_example.h"
#include "search/bracket_search.h"
#include "search/built_in_examples.h"
#include "state/program_variables.h"

namespace {

constexpr float Xmin = 0.0f;
constexpr float Step = 0.002f;

std::vector<float> fullTable() {
  std::vector<float> points = stabcrit::bench::samplePoints(Xmin, 20.0f, Step);
  points.resize(stabcrit::state::SampleCapacity);
  std::vector<float> samples;
  samples.reserve(points.size());
  for (float x : points) samples.push_back(stabcrit::search::exampleValue(2, x));
  return samples;
}

void countSamples(benchmark::State& state, std::size_t samples) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}

void BM_SignPass(benchmark::State& state) {
  const std::vector<float> samples = fullTable();
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples.data());
    benchmark::DoNotOptimize(std::count_if(samples.begin(), samples.end(), [](float s) { return s < 0; }));
  }
  countSamples(state, samples.size());
}
BENCHMARK(BM_SignPass);

void BM_BracketSearch(benchmark::State& state) {
  const std::vector<float> samples = fullTable();
  stabcrit::search::RootTables roots;
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples.data());
    benchmark::DoNotOptimize(stabcrit::search::bracketSearch(samples, Step, Xmin, roots));
  }
  state.counters["brackets"] = roots.RootCount;
  countSamples(state, samples.size());
}
BENCHMARK(BM_BracketSearch);

}  // namespace
