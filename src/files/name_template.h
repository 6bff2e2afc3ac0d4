#pragma once
// The program's own 8.3 pattern test: a pattern or a name is laid out as a
// template of 8 name characters, a dot and 3 extension characters, upper
// case, with "?" for any character, and two templates are compared position
// by position.
#include <string>
#include <string_view>

namespace stabcrit::files {

// The text without any blank or NUL, wherever they stand.
std::string StripBlanks(std::string_view text);

// The 12-character template of a pattern or of a name field: "????????.dat"
// gives "????????.DAT", "*.DAT" gives "????????.DAT", "AB*.D" gives
// "AB??????.D??", and the name field "DATA1.DAT" + NUL + two blanks gives
// "DATA1???.DAT". A part without "*" is padded with "?", so a shorter name
// part matches as a prefix. Longer parts than 8 and 3 characters are cut.
std::string MatchTemplate(std::string_view pattern);

// 1 when the 12-character name field matches the pattern, else 0. Names that
// begin with "." (the "." and ".." entries) never match.
int NameMatches(std::string_view pattern, std::string_view nameField);

}  // namespace stabcrit::files
