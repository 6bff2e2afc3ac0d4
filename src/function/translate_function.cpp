#include "function/translate_function.h"

#include "platform/basic/basic_strings.h"

namespace stabcrit::function {
namespace {

// The work-program name of letter + digit value, or nullptr when the pair is
// not a special function.
const char* workProgramName(char letter, int digit) {
  switch (letter) {
    case 'F': {
      static const char* const names[] = {nullptr, "fna", "fnb", "fnc", "fnd"};
      return digit >= 1 && digit <= 4 ? names[digit] : nullptr;
    }
    case 'U': {
      static const char* const names[] = {nullptr, "fnu1", "fnu2", "fnu3"};
      return digit >= 1 && digit <= 3 ? names[digit] : nullptr;
    }
    case 'H': {
      static const char* const names[] = {nullptr, "fny", "fnz"};
      return digit >= 1 && digit <= 2 ? names[digit] : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

std::string translatedForm(const std::string& functionText) {
  const std::string text = platform::upperCase(functionText);
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != 'F' && c != 'U' && c != 'H') {
      result += c;
      continue;
    }
    // The letter and the one character after it are used up together; a
    // non-digit (or nothing) reads as 0, which names no function.
    ++i;
    const char d = i < text.size() ? text[i] : '\0';
    const int digit = d >= '0' && d <= '9' ? d - '0' : 0;
    if (const char* name = workProgramName(c, digit)) result += name;
  }
  return result;
}

void TranslateFunction(std::string& FunctionText, std::string& TranslatedText) {
  FunctionText = platform::upperCase(FunctionText);
  TranslatedText = translatedForm(FunctionText);
}

}  // namespace stabcrit::function
