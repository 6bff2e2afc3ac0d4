// The function editor's live check of the typed text: the translation the
// program will make, checked as the body of "DEF FNU(X)=", with the error
// placed back under a typed character. The runner's lone-expression check is
// also given the raw text, as stabscan's notation check sees it untranslated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "function_check.h"
#include "runner/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stabcrit;
  // The editor holds one line of at most 255 characters.
  if (size > 255) return 0;
  const std::string typed(reinterpret_cast<const char*>(data), size);

  if (auto problem = kestrol2::checkFunction(typed)) {
    if (problem->message.empty() || problem->column > typed.size() + 1) {
      std::fprintf(stderr, "problem at column %zu of %zu: \"%s\"\n", problem->column, typed.size(),
                   problem->message.c_str());
      std::abort();
    }
  }
  if (auto error = runner::checkExpression(typed, runner::workProgramFunctions())) {
    if (error->message.empty() || error->column < 0 || static_cast<std::size_t>(error->column) > size + 1) {
      std::fprintf(stderr, "expression error at column %d of %zu: \"%s\"\n", error->column, size,
                   error->message.c_str());
      std::abort();
    }
  }
  return 0;
}
