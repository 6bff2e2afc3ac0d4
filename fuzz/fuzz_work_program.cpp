// A work program as kestrol gets it: the whole text is scanned and parsed, and
// a program that parses is run with a step limit in a scratch directory, its
// DEF FN functions also evaluated the way stabscan does. The process works
// beside that directory, so a file the program creates anywhere but in it is
// seen at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runner/runner.h"
#include "scratch_directory.h"

namespace {

using namespace stabcrit;

// Enough for loops to go round and files to be written and read back; small
// enough that an endless loop costs little.
constexpr std::uint64_t StepLimit = 5000;

class DroppingConsole : public runner::Console {
 public:
  void print(std::string_view) override {}
  void color(std::optional<int>, std::optional<int>, std::optional<int>) override {}
  void clear() override {}
};

void requireReadable(const runner::Error& error) {
  if (error.message.empty()) {
    std::fprintf(stderr, "an error without a message (line %d)\n", error.line);
    std::abort();
  }
  (void)runner::formatError(error);
}

void evaluateFunctions(const runner::Program& program) {
  runner::FunctionEvaluator evaluator(program);
  for (const auto& name : program.functionNames) {
    if (!evaluator.has(name)) continue;
    for (double x : {0.0, 1.5, -2.0}) {
      auto value = evaluator.evaluate(name, x);
      if (!value) requireReadable(value.error());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = fuzz::ScratchDirectory::instance();
  scratch.enterOuter();
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto program = runner::parseProgram(text);
  if (!program) {
    requireReadable(program.error());
    return 0;
  }
  DroppingConsole console;
  runner::Environment environment;
  environment.directory = scratch.work();
  environment.console = &console;
  environment.stepLimit = StepLimit;
  if (auto error = runner::run(*program, environment)) requireReadable(*error);
  evaluateFunctions(*program);

  scratch.requireNothingEscaped("a work program");
  scratch.clear();
  return 0;
}
