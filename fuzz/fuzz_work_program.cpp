// A work program as kestrol gets it: the whole text is scanned and parsed, and
// a program that parses is run with a step limit in a scratch directory, its
// DEF FN functions also evaluated the way stabscan does. The process works
// beside that directory, so a file the program creates anywhere but in it is
// seen at once. A run error names a line of the program, and a second run of
// the same program from the same empty directory does exactly what the first
// did: the compiled form is only read, and no state outlives a run. A
// function with a native form gives what its body gives when interpreted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/runner.h"
#include "scratch_directory.h"

namespace {

using namespace stabcrit;

// Enough for loops to go round and files to be written and read back; small
// enough that an endless loop costs little.
constexpr std::uint64_t StepLimit = 5000;

void requireReadable(const runner::Error& error) {
  if (error.message.empty()) {
    std::fprintf(stderr, "an error without a message (line %d)\n", error.line);
    std::abort();
  }
  (void)runner::formatError(error);
}

// Keeps what the program shows, as text.
class RecordingConsole : public runner::Console {
 public:
  void print(std::string_view text) override { record_ += text; }
  void color(std::optional<int> foreground, std::optional<int> background, std::optional<int> border) override {
    record_ += "\x1b[" + std::to_string(foreground.value_or(-1)) + ";" + std::to_string(background.value_or(-1)) + ";" +
               std::to_string(border.value_or(-1)) + "]";
  }
  void clear() override { record_ += "\x1b[cls]"; }
  const std::string& record() const { return record_; }

 private:
  std::string record_;
};

// What one run showed and how it ended.
std::string runOnce(const runner::Program& program, const std::filesystem::path& directory) {
  RecordingConsole console;
  runner::Environment environment;
  environment.directory = directory;
  environment.console = &console;
  environment.stepLimit = StepLimit;
  auto error = runner::run(program, environment);
  if (error) {
    requireReadable(*error);
    if (program.findLine(error->line) < 0 && error->line != runner::Error::NoLine) {
      std::fprintf(stderr, "a run error in line %d, which the program does not have: %s\n", error->line,
                   error->message.c_str());
      std::abort();
    }
  }
  return console.record() + "\n--\n" + (error ? runner::formatError(*error) : "");
}

// The same bits, or the same error, from both.
void requireSame(const runner::Expected<double>& native, const runner::Expected<double>& interpreted,
                 const std::string& name) {
  const bool same =
      native.ok() == interpreted.ok() && (native.ok() ? std::memcmp(&*native, &*interpreted, sizeof(double)) == 0
                                                      : native.error().message == interpreted.error().message);
  if (!same) {
    std::fprintf(stderr, "%s: the native form and the body differ\n", name.c_str());
    std::abort();
  }
}

void evaluateFunctions(const runner::Program& program) {
  runner::Program interpreted = program;
  for (runner::FunctionDefinition& definition : interpreted.definitions) definition.native = nullptr;
  runner::FunctionEvaluator evaluator(program), body(interpreted);
  for (const auto& name : program.functionNames) {
    if (!evaluator.has(name)) continue;
    for (double x : {0.0, 1.5, -2.0, 1e300}) {
      auto value = evaluator.evaluate(name, x);
      if (!value) requireReadable(value.error());
      requireSame(value, body.evaluate(name, x), name);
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
  for (const runner::ParseFailure& failure : program->failures) requireReadable(runner::failureError(failure));
  const std::string first = runOnce(*program, scratch.work());
  scratch.requireNothingEscaped("a work program");
  scratch.clear();
  const std::string second = runOnce(*program, scratch.work());
  scratch.clear();
  if (first != second) {
    std::fprintf(stderr, "two runs of one program differ:\n%s\n====\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  evaluateFunctions(*program);
  return 0;
}
