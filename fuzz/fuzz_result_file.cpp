// The result file as the external run reads it: the input becomes data. in
// the current directory and readResultFile takes its numbers into
// SampleValues, at most 5001 of them. Every sample must be a finite single
// precision number (overflow stops at the largest one), and the file must be
// closed again for the next run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/basic_error.h"
#include "platform/headless_display.h"
#include "platform/machine.h"
#include "scratch_directory.h"
#include "search/external_run.h"
#include "state/program_variables.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = fuzz::ScratchDirectory::instance();
  scratch.enterWork();
  static Session session;  // one machine for the whole run, as the program has
  writeFile("data", data, size);

  auto& variables = session.variables;
  try {
    search::readResultFile(session.machine, variables);
  } catch (const platform::BasicError& e) {
    std::fprintf(stderr, "reading the result file failed: %s\n", e.what());
    std::abort();
  }
  if (variables.SampleCount < 0 || variables.SampleCount > state::SampleCapacity) {
    std::fprintf(stderr, "SampleCount %d\n", variables.SampleCount);
    std::abort();
  }
  for (int i = 0; i < variables.SampleCount; ++i) {
    if (!std::isfinite(variables.SampleValues[static_cast<std::size_t>(i)])) {
      std::fprintf(stderr, "sample %d is not finite\n", i);
      std::abort();
    }
  }
  scratch.clear();
  return 0;
}
