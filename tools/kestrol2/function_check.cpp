#include "function_check.h"

#include "function/translate_function.h"
#include "runner/runner.h"

namespace stabcrit::kestrol2 {

namespace {

bool startsSpecialName(char c) {
  c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return c == 'F' || c == 'U' || c == 'H';
}

// Whether the typed character at index is the digit of a special-function
// name (the second of a letter-and-next-character pair), as the scan pairs them.
bool isSecondOfPair(const std::string& typedText, std::size_t index) {
  std::size_t i = 0;
  while (i < index) i += startsSpecialName(typedText[i]) ? 2 : 1;
  return i > index;
}

}  // namespace

std::size_t typedColumn(const std::string& typedText, std::size_t translatedColumn) {
  // The translation reads left to right with one character of look-ahead, so
  // the translation of a prefix is a prefix of the whole translation: the
  // first prefix whose translation reaches the column ends in the character
  // that produced it. A name such as F1 is produced by its digit; the caret
  // goes under its letter.
  for (std::size_t length = 1; length <= typedText.size(); ++length) {
    if (function::translatedForm(typedText.substr(0, length)).size() < translatedColumn) continue;
    return isSecondOfPair(typedText, length - 1) ? length - 1 : length;
  }
  return typedText.size() + 1;
}

std::optional<FunctionProblem> checkFunction(const std::string& typedText) {
  const std::string translation = function::translatedForm(typedText);
  auto error = runner::checkExpression(translation, runner::workProgramFunctions());
  if (!error) return std::nullopt;
  FunctionProblem problem;
  problem.message = error->message;
  if (error->column > 0) problem.column = typedColumn(typedText, static_cast<std::size_t>(error->column));
  return problem;
}

}  // namespace stabcrit::kestrol2
