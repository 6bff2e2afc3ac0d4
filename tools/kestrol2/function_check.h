#pragma once
// The live check of the function being typed: the text is translated as the
// program will translate it and the translation is checked as the body of
// "DEF FNU(X)=". An error's position is given in the typed text.
#include <cstddef>
#include <optional>
#include <string>

namespace stabcrit::kestrol2 {

struct FunctionProblem {
  std::size_t column = 0;  // 1-based in the typed text; size() + 1 for its end
  std::string message;     // the runner's words (ASCII)
};

// nullopt when the function would run; an empty text is a problem too.
std::optional<FunctionProblem> checkFunction(const std::string& typedText);

// The 1-based column of the typed character whose translation holds column
// `translatedColumn` of the translation; past the end, size() + 1.
std::size_t typedColumn(const std::string& typedText, std::size_t translatedColumn);

}  // namespace stabcrit::kestrol2
