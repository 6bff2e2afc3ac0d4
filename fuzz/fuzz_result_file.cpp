// The result file as the external run reads it: the input becomes data. in
// the current directory and readResultFile takes its numbers into
// SampleValues, at most 5001 of them. Every sample must be a finite single
// precision number (overflow stops at the largest one), and the file must be
// closed again for the next run.
//
// The work-program runner reads numeric items by the same rule (INPUT #), so
// a small work program reads the same file as a second opinion: both must see
// the same numbers. Where the runner stops with an error (a value beyond
// single precision is an overflow there) there is nothing to compare. The two
// knowingly differ on an item of more than 255 characters: the file services
// read its rest as the next item, the runner drops it; such files are not
// compared.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/basic_error.h"
#include "platform/headless/headless_display.h"
#include "platform/machine/machine.h"
#include "runner/runner.h"
#include "scratch_directory.h"
#include "state/program_variables.h"
#include "work_program/external_run.h"

namespace {

using namespace stabcrit;

struct Session {
  Session() : machine(std::make_unique<platform::HeadlessDisplay>()) {}
  platform::Machine machine;
  state::ProgramVariables variables;
};

void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::perror(name);
    std::abort();
  }
}

[[noreturn]] void fail(const char* what, int index) {
  std::fprintf(stderr, "%s (sample %d)\n", what, index);
  std::abort();
}

void checkSamples(const state::ProgramVariables& variables) {
  if (variables.SampleCount < 0 || variables.SampleCount > state::SampleCapacity)
    fail("SampleCount out of range", variables.SampleCount);
  for (int i = 0; i < variables.SampleCount; ++i)
    if (!std::isfinite(variables.SampleValues[static_cast<std::size_t>(i)])) fail("a sample that is not finite", i);
}

// Collects what the work program prints, one number per line. A number beyond
// the single range is read with an "Overflow" warning and machine infinity,
// which the result file reader has no counterpart for.
class NumberConsole : public runner::Console {
 public:
  void print(std::string_view text) override { text_ += text; }
  bool warned() const { return text_.find("Overflow") != std::string::npos; }
  void color(std::optional<int>, std::optional<int>, std::optional<int>) override {}
  void clear() override {}
  std::vector<float> numbers() const {
    std::vector<float> out;
    std::size_t start = 0;
    while (start < text_.size()) {
      std::size_t end = text_.find('\n', start);
      if (end == std::string::npos) end = text_.size();
      out.push_back(std::strtof(text_.substr(start, end - start).c_str(), nullptr));
      start = end + 1;
    }
    return out;
  }

 private:
  std::string text_;
};

constexpr std::string_view ReadingProgram =
    "10 OPEN \"data.\" FOR INPUT AS #1\r\n"
    "20 IF EOF(1) THEN 50\r\n"
    "30 INPUT #1, A: N=N+1: PRINT A\r\n"
    "40 IF N<5001 THEN 20\r\n"
    "50 CLOSE\r\n";

// The numbers the runner reads, or nullopt when it stopped with an error or
// warned.
std::optional<std::vector<float>> runnerReading(const std::filesystem::path& directory) {
  static const auto program = runner::parseProgram(ReadingProgram);
  if (!program) {
    std::fprintf(stderr, "%s\n", runner::formatError(program.error()).c_str());
    std::abort();
  }
  NumberConsole console;
  runner::Environment environment;
  environment.directory = directory;
  environment.console = &console;
  environment.stepLimit = 4 * state::SampleCapacity + 10;
  if (runner::run(*program, environment) || console.warned()) return std::nullopt;
  return console.numbers();
}

bool hasItemLongerThan255(std::string_view bytes) {
  std::size_t run = 0;
  for (char c : bytes) {
    bool separator = c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\x1a';
    run = separator ? 0 : run + 1;
    if (run > 255) return true;
  }
  return false;
}

void compareWithRunner(const state::ProgramVariables& variables, const std::filesystem::path& directory) {
  auto numbers = runnerReading(directory);
  if (!numbers) return;
  if (static_cast<int>(numbers->size()) != variables.SampleCount) {
    std::fprintf(stderr, "the runner reads %zu numbers, the result file reader %d\n", numbers->size(),
                 variables.SampleCount);
    std::abort();
  }
  for (int i = 0; i < variables.SampleCount; ++i) {
    float mine = variables.SampleValues[static_cast<std::size_t>(i)];
    float theirs = (*numbers)[static_cast<std::size_t>(i)];
    // Below 2^-128 GW-BASIC's singles, and so the runner's, are 0; the
    // program's own reader keeps IEEE's denormal floats.
    if (std::fabs(mine) < 0x1p-128f && theirs == 0) continue;
    if (mine != theirs) {
      std::fprintf(stderr, "sample %d: the result file reader has %.9g, the runner %.9g\n", i, mine, theirs);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = fuzz::ScratchDirectory::instance();
  scratch.enterWork();
  static Session session;  // one machine for the whole run, as the program has
  writeFile("data", data, size);

  auto& variables = session.variables;
  try {
    work_program::readResultFile(session.machine, variables);
  } catch (const platform::BasicError& e) {
    std::fprintf(stderr, "reading the result file failed: %s\n", e.what());
    std::abort();
  }
  checkSamples(variables);
  if (!hasItemLongerThan255(std::string_view(reinterpret_cast<const char*>(data), size)))
    compareWithRunner(variables, scratch.work());
  scratch.clear();
  return 0;
}
