// The special functions and the example functions, one call per sample point
// of the default interval (0 to 6.28 by 0.01, 628 points), against the pair of
// extended-precision calls sin x and cos x that each special function needs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "help_example.h"
#include "search/built_in_examples.h"
#include "search/special_functions.h"

namespace {

using stabcrit::bench::samplePoints;

std::vector<float> defaultPoints() { return samplePoints(0.0f, 6.28f, 0.01f); }

void countPoints(benchmark::State& state, std::size_t points) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}

// Reference: the transcendental part of F1 and H1, without the formula.
void BM_SinCosExtended(benchmark::State& state) {
  const std::vector<float> points = defaultPoints();
  for (auto _ : state) {
    for (float x : points) {
      const long double wide = x;
      benchmark::DoNotOptimize(std::sin(wide) + std::cos(wide));
    }
  }
  countPoints(state, points.size());
}
BENCHMARK(BM_SinCosExtended);

void BM_SpecialFunction(benchmark::State& state, float (*function)(float)) {
  const std::vector<float> points = defaultPoints();
  for (auto _ : state)
    for (float x : points) benchmark::DoNotOptimize(function(x));
  countPoints(state, points.size());
}
BENCHMARK_CAPTURE(BM_SpecialFunction, F1, &stabcrit::search::F1);
BENCHMARK_CAPTURE(BM_SpecialFunction, F2, &stabcrit::search::F2);
BENCHMARK_CAPTURE(BM_SpecialFunction, F4, &stabcrit::search::F4);
BENCHMARK_CAPTURE(BM_SpecialFunction, H1, &stabcrit::search::H1);
BENCHMARK_CAPTURE(BM_SpecialFunction, H2, &stabcrit::search::H2);

void BM_ExampleValue(benchmark::State& state) {
  const int item = static_cast<int>(state.range(0));
  const std::vector<float> points = defaultPoints();
  for (auto _ : state)
    for (float x : points) benchmark::DoNotOptimize(stabcrit::search::exampleValue(item, x));
  countPoints(state, points.size());
}
BENCHMARK(BM_ExampleValue)->DenseRange(1, 4);

void BM_HelpExample(benchmark::State& state) {
  const std::vector<float> points = defaultPoints();
  for (auto _ : state)
    for (float x : points) benchmark::DoNotOptimize(stabcrit::bench::helpExampleValue(x));
  countPoints(state, points.size());
}
BENCHMARK(BM_HelpExample);

}  // namespace
