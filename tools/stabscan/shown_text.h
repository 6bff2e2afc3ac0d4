#pragma once
// Text from outside (a function file's line, a matrix file, a name or a
// function typed or expanded by the shell) as stabscan shows it in a message:
// a terminal must not take any of it as a command. Control characters (C0,
// DEL and the C1 range) are shown escaped, as \x1b or \u009b, and so is a byte
// that is not part of a UTF-8 character; everything else is left as it is.
#include <cstddef>
#include <string>
#include <string_view>

namespace stabcrit::stabscan {

// A control character, which a terminal may take as (part of) a command: C0,
// DEL and the C1 range.
bool isControlCharacter(char32_t c);

// The character of `text` at `pos`, as UTF-8 decodes it; `pos` moves past it.
// A byte that is not part of a UTF-8 character is `malformed`: it decodes as
// U+FFFD one byte on (a real U+FFFD takes three).
struct OutsideCharacter {
  char32_t value;
  bool malformed;
};
OutsideCharacter nextOutsideCharacter(std::string_view text, std::size_t& pos);

std::string shownText(std::string_view utf8);

// A message on stderr, "stabscan: " and the message shown so: every message
// may hold text from outside (a file's line, a name).
void complain(const std::string& message);

// How many columns the shown form of the first `characters` characters of
// `utf8` takes: where a caret under the next character goes.
std::size_t shownWidth(std::string_view utf8, std::size_t characters);

}  // namespace stabcrit::stabscan
