// Where a character of the translated function came from in the typed text.
// The translation reads a letter F, U or H together with the character after
// it, and every other character alone; these are its tokens.
#include <string_view>
#include <vector>

#include "function/translate_function.h"
#include "function_source.h"

namespace stabcrit::stabscan {
namespace {

struct Token {
  int column = 0;  // 1-based position of its first character
  std::string text;
};

bool startsSpecialName(char c) { return c == 'F' || c == 'U' || c == 'H' || c == 'f' || c == 'u' || c == 'h'; }

std::vector<Token> translationTokens(const std::string& text) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = startsSpecialName(text[i]) ? 2 : 1;
    tokens.push_back({static_cast<int>(i) + 1, text.substr(i, length)});
    i += length;
  }
  return tokens;
}

}  // namespace

int typedColumn(const std::string& cp866Text, int translatedColumn) {
  int produced = 0;
  for (const Token& token : translationTokens(cp866Text)) {
    produced += static_cast<int>(function::translatedForm(token.text).size());
    if (produced >= translatedColumn) return token.column;
  }
  return static_cast<int>(cp866Text.size()) + 1;
}

std::vector<int> droppedLetters(const std::string& cp866Text) {
  std::vector<int> columns;
  for (const Token& token : translationTokens(cp866Text)) {
    if (startsSpecialName(token.text[0]) && function::translatedForm(token.text).empty())
      columns.push_back(token.column);
  }
  return columns;
}

}  // namespace stabcrit::stabscan
