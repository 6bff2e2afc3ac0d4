#pragma once
// The DOS reading of a command line: the command word, then arguments
// separated by blanks, commas, semicolons, tabs or '='. For COPY a '+' joins
// sources and a '/' starts a switch, each a word of its own.
#include <string>
#include <string_view>
#include <vector>

namespace stabcrit::doscmd {

// The command line doscmd was given: the words after "/C" joined by blanks
// ("/Cdir" counts too). Empty when there is no "/C".
struct Invocation {
  bool hasCommand = false;
  std::string commandLine;
};
Invocation readInvocation(int argc, const char* const argv[]);

// The command line in CP866, and the same in UTF-8 for the arguments of a
// program: a line that is valid UTF-8 is converted, anything else is taken
// to be CP866 already.
struct CommandText {
  std::string cp866;
  std::string utf8;
};
CommandText decodeCommandLine(std::string_view raw);

// The first word and the text after it (leading blanks kept out).
struct CommandWord {
  std::string word;
  std::string rest;
};
CommandWord splitCommandWord(std::string_view line);

// Arguments in the DOS way: separators drop out, "+" and "/X" switches are
// words of their own ("a+b,c/v" gives a, +, b, c, /v).
std::vector<std::string> dosArguments(std::string_view text);

// Program arguments: the text split on blanks and tabs only.
std::vector<std::string> blankSeparatedWords(std::string_view text);

bool isSeparator(char c);

}  // namespace stabcrit::doscmd
