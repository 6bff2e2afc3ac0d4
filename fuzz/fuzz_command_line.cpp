// The command processor's reading of its command line, as doscmd's main does
// it: the input is its arguments separated by NUL bytes ("/C" and the words
// after it), the joined line is decoded to CP866 and UTF-8, the command word
// split off and the rest cut into DOS arguments and program arguments.
// No argument is empty or holds a separator; "+" and switches are words of
// their own; and the CP866 and UTF-8 forms of the line split alike, since the
// word is taken from one and the program's arguments from the other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace {

using namespace stabcrit::doscmd;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

std::vector<std::string> argumentsOf(std::string_view text) {
  std::vector<std::string> words{"doscmd"};
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

void checkDosArguments(std::string_view rest) {
  for (const auto& word : dosArguments(rest)) {
    if (word.empty()) fail("an empty argument", rest);
    for (char c : word)
      if (isSeparator(c)) fail("an argument with a separator", rest);
    if (word[0] == '/') {
      if (word.size() > 2) fail("a switch of more than one character", rest);
    } else if (word.find('+') != std::string::npos && word != "+") {
      fail("a '+' inside an argument", rest);
    }
  }
}

void checkBlankWords(std::string_view rest) {
  for (const auto& word : blankSeparatedWords(rest))
    if (word.empty() || word.find_first_of(" \t") != std::string::npos) fail("a program argument with a blank", rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words = argumentsOf(text);
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);

  Invocation invocation = readInvocation(static_cast<int>(words.size()), argv.data());
  if (!invocation.hasCommand) return 0;
  CommandText line = decodeCommandLine(invocation.commandLine);
  CommandWord command = splitCommandWord(line.cp866);
  CommandWord original = splitCommandWord(line.utf8);
  if (command.word.find_first_of(" \t,;=/") != std::string::npos) fail("a command word with a separator", line.cp866);
  if (command.word.empty() != original.word.empty()) fail("the two forms disagree on the command word", line.utf8);
  if (blankSeparatedWords(command.rest).size() != blankSeparatedWords(original.rest).size())
    fail("the two forms split into different arguments", line.utf8);
  checkDosArguments(command.rest);
  checkBlankWords(original.rest);
  return 0;
}
