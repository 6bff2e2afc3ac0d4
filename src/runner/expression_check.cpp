/*
 * Parses a lone expression into a throwaway Program, so that only the error, if any, outlives the
 * check.
 */
#include <array>

#include "runner/parser.h"
#include "runner/runner.h"

namespace stabcrit::runner {

std::span<const FunctionSignature> workProgramFunctions() {
  // Static, because the returned span only points at the array and must stay valid after the
  // return.
  static const std::array<FunctionSignature, 9> Functions{{
      {"FNA", 1},
      {"FNB", 1},
      {"FNC", 1},
      {"FND", 1},
      {"FNU1", 1},
      {"FNU2", 1},
      {"FNU3", 1},
      {"FNY", 1},
      {"FNZ", 1},
  }};
  return Functions;
}

std::optional<Error> checkExpression(std::string_view text, std::span<const FunctionSignature> functions) {
  Program scratch;
  Parser parser(scratch);
  return parser.parseLoneExpression(text, functions);
}

}  // namespace stabcrit::runner
