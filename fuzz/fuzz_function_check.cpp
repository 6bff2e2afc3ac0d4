// The function editor's live check of the typed text: the translation the
// program will make, checked as the body of "DEF FNU(X)=", with the error
// placed back under a typed character. The runner's lone-expression check is
// also given the raw text, as stabscan's notation check sees it untranslated.
//
// The check promises that a function it passes will run, so for such a text
// the work program is put together as the program does it (the head that
// work_program_head writes, then bucl2.bas): it must parse, and fnu must
// evaluate to a number or fail only with an arithmetic error, never with a
// syntax error or a missing function.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "function/translate_function.h"
#include "function_check.h"
#include "runner/runner.h"
#include "state/program_variables.h"
#include "work_program/work_program_head.h"

namespace {

using namespace stabcrit;

[[noreturn]] void fail(const std::string& what, const std::string& typed) {
  std::fprintf(stderr, "%s, for \"%s\"\n", what.c_str(), typed.c_str());
  std::abort();
}

const std::string& searchLoop() {
  static const std::string text = [] {
    std::ifstream in(std::string(STABCRIT_SOURCE_DATA_DIR) + "/bucl2.bas", std::ios::binary);
    if (!in) fail("bucl2.bas cannot be read from " STABCRIT_SOURCE_DATA_DIR, "");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return text;
}

std::string workProgram(const std::string& translation) {
  state::ProgramVariables variables;
  variables.Xmin = 0;
  variables.Xmax = 1;
  variables.Step = 0.5f;
  variables.TranslatedText = translation;
  std::string text;
  for (const auto& line : work_program::workProgramHeadLines(variables)) text += line + "\r\n";
  return text + searchLoop();
}

bool isArithmeticError(const std::string& message) {
  return message == "Division by zero" || message == "Overflow" || message == "Illegal function call" ||
         message == "Out of memory" || message == "Expression too complex";
}

void requireRunnable(const std::string& typed) {
  const std::string translation = function::translatedForm(typed);
  auto program = runner::parseProgram(workProgram(translation));
  if (!program) fail("passed by the check, but the work program says " + runner::formatError(program.error()), typed);
  if (auto failure = runner::firstParseFailure(*program))
    fail("passed by the check, but the work program says " + runner::formatError(*failure), typed);
  runner::FunctionEvaluator evaluator(*program);
  if (!evaluator.has("FNU")) fail("passed by the check, but the work program has no fnu", typed);
  for (double x : {0.7, -2.5}) {
    auto value = evaluator.evaluate("FNU", x);
    if (!value && !isArithmeticError(value.error().message))
      fail("passed by the check, but fnu says " + runner::formatError(value.error()), typed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The editor holds one line of at most 255 characters.
  if (size > 255) return 0;
  const std::string typed(reinterpret_cast<const char*>(data), size);

  if (auto problem = kestrol2::checkFunction(typed)) {
    if (problem->message.empty() || problem->column > typed.size() + 1)
      fail("problem at column " + std::to_string(problem->column) + ": \"" + problem->message + "\"", typed);
  } else {
    requireRunnable(typed);
  }
  if (auto error = runner::checkExpression(typed, runner::workProgramFunctions())) {
    if (error->message.empty() || error->column < 0 || static_cast<std::size_t>(error->column) > size + 1)
      fail("expression error at column " + std::to_string(error->column) + ": \"" + error->message + "\"", typed);
  }
  return 0;
}
