/*
 * Turns the program's arguments into one command line and cuts that line into words. The line is
 * first gathered from argv, then held in both CP866 and UTF-8, then split into a command word and
 * the rest. The rest goes to one of two splitters: the DOS one for built-in commands, the
 * blank-only one for programs. The functions share no state.
 */
#include "command_line.h"

#include <cstdint>

#include "code_page/code_page.h"

namespace stabcrit::doscmd {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

namespace {

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    // The lead byte's high bits give the sequence length: 0xD0 shifted right by 5 is 6, so two
    // bytes. A continuation byte in lead position gives 0 and fails the text.
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xE  ? 3
                         : (byte >> 3) == 0x1E ? 4
                                               : 0;
    // Checking the end here keeps the loop below from reading past the text.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<std::uint8_t>(text[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

}  // namespace

Invocation readInvocation(int argc, const char* const argv[]) {
  Invocation out;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!out.hasCommand) {
      if (word.size() >= 2 && word[0] == '/' && (word[1] == 'C' || word[1] == 'c')) {
        out.hasCommand = true;
        out.commandLine = std::string(word.substr(2));
      }
      continue;
    }
    // With "/C" standing alone the line is still empty, so the first word gets no blank before it.
    if (!out.commandLine.empty()) out.commandLine += ' ';
    out.commandLine += word;
  }
  return out;
}

CommandText decodeCommandLine(std::string_view raw) {
  // Plain ASCII is valid UTF-8 as well and takes this branch.
  if (isValidUtf8(raw)) return {platform::utf8ToCp866(raw), std::string(raw)};
  return {std::string(raw), platform::cp866TextToUtf8(raw)};
}

CommandWord splitCommandWord(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && isSeparator(line[start])) ++start;
  // A slash ends the word too: "copy/b a" gives "copy" and "/b a".
  std::size_t end = start;
  while (end < line.size() && !isSeparator(line[end]) && line[end] != '/') ++end;
  std::size_t rest = end;
  while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t')) ++rest;
  return {std::string(line.substr(start, end - start)), std::string(line.substr(rest))};
}

std::vector<std::string> dosArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (isSeparator(c)) {
      flush();
    } else if (c == '+') {
      flush();
      words.emplace_back("+");
    } else if (c == '/') {
      flush();
      word += '/';  // word is empty after flush()
      // Takes exactly one character after the slash, so "/ab" gives "/a" and "b"; a slash at the
      // end stays a word alone.
      if (i + 1 < text.size() && !isSeparator(text[i + 1])) word += text[++i];
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

std::vector<std::string> blankSeparatedWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // Commas, plus signs and slashes stay inside a word: "a,b /x" gives "a,b" and "/x".
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace stabcrit::doscmd
