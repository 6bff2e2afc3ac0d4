// The work-program runner in process: compiling work.bas, running it (the
// sampling loop writing data. into a scratch directory; also with the nine
// functions interpreted), and evaluating fnu alone as the expression check and
// stabscan do, each against the native loop over the same sample points.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "help_example.h"
#include "native_work_program.h"
#include "runner/runner.h"
#include "work_program.h"

namespace {

namespace runner = stabcrit::runner;
namespace fs = std::filesystem;

// The two intervals: the dialog's default (number texts as the program writes
// them for 0, 6.28 and 0.01: 628 points) and 100,000 points (0 to 10 by 0.0001).
struct Interval {
  const char* xmin;
  const char* xmax;
  const char* step;
  float min, max, by;
};
constexpr Interval DefaultInterval{" 0", " 6.28000020980835", " 9.999999776482582E-003", 0.0f, 6.28f, 0.01f};
constexpr Interval LongInterval{"0", "10", ".0001", 0.0f, 10.0f, 0.0001f};

// A scratch directory for data., removed again when the benchmark ends.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("stabcrit-bench-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void countPoints(benchmark::State& state, std::size_t points) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}

std::size_t pointCount(const Interval& interval) {
  return stabcrit::bench::samplePoints(interval.min, interval.max, interval.by).size();
}

void BM_RunnerCompile(benchmark::State& state) {
  const std::string text =
      stabcrit::bench::workProgram(DefaultInterval.xmin, DefaultInterval.xmax, DefaultInterval.step);
  for (auto _ : state) {
    auto program = runner::parseProgram(text);
    if (!program) {
      state.SkipWithError(runner::formatError(program.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(program->statements.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RunnerCompile);

void BM_RunnerRun(benchmark::State& state, const Interval& interval, bool nativeForms = true) {
  auto program = runner::parseProgram(stabcrit::bench::workProgram(interval.xmin, interval.xmax, interval.step));
  if (!program) {
    state.SkipWithError(runner::formatError(program.error()).c_str());
    return;
  }
  ScratchDirectory scratch;
  runner::Environment environment;
  environment.directory = scratch.path();
  environment.nativeForms = nativeForms;
  for (auto _ : state) {
    if (auto error = runner::run(*program, environment)) {
      state.SkipWithError(runner::formatError(*error).c_str());
      break;
    }
  }
  countPoints(state, pointCount(interval));
}
BENCHMARK_CAPTURE(BM_RunnerRun, default_interval, DefaultInterval)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RunnerRun, 100k_points, LongInterval)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunnerRun, 100k_points_interpreted, LongInterval, false)->Unit(benchmark::kMillisecond);

// The same points and values natively, written to a file as the run writes
// data. (see native_work_program.h).
void BM_NativeLoop(benchmark::State& state, const Interval& interval) {
  ScratchDirectory scratch;
  const std::string path = (scratch.path() / "data").string();
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
    const long points = stabcrit::bench::writeNativeSamples(interval.min, interval.max, interval.by, out);
    std::fclose(out);
    if (points < 0) {
      state.SkipWithError("cannot write data");
      break;
    }
  }
  countPoints(state, pointCount(interval));
}
BENCHMARK_CAPTURE(BM_NativeLoop, default_interval, DefaultInterval)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NativeLoop, 100k_points, LongInterval)->Unit(benchmark::kMillisecond);

void BM_FunctionEvaluator(benchmark::State& state) {
  auto program = runner::parseProgram(
      stabcrit::bench::workProgram(DefaultInterval.xmin, DefaultInterval.xmax, DefaultInterval.step));
  if (!program) {
    state.SkipWithError(runner::formatError(program.error()).c_str());
    return;
  }
  runner::FunctionEvaluator evaluator(*program);
  const std::vector<float> points =
      stabcrit::bench::samplePoints(DefaultInterval.min, DefaultInterval.max, DefaultInterval.by);
  for (auto _ : state) {
    for (float x : points) {
      auto value = evaluator.evaluate("FNU", x);
      if (!value) {
        state.SkipWithError(runner::formatError(value.error()).c_str());
        return;
      }
      benchmark::DoNotOptimize(*value);
    }
  }
  countPoints(state, points.size());
}
BENCHMARK(BM_FunctionEvaluator)->Unit(benchmark::kMicrosecond);

}  // namespace
