#pragma once
// Code page 866, the character set of every text inside the program, with the
// VGA symbols for 0x01-0x1F and 0x7F. Conversion to and from UTF-8 happens
// only at the edges: the terminal, host file names, child programs' output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stabcrit::platform {

char32_t cp866ToUnicode(std::uint8_t byte);
// Characters that CP866 cannot show give nullopt.
std::optional<std::uint8_t> unicodeToCp866(char32_t codePoint);

std::string cp866ToUtf8(std::string_view text);
// The same, but bytes 0x00-0x1F and 0x7F stay control characters (for texts
// such as file contents and child-program lines rather than screen cells).
std::string cp866TextToUtf8(std::string_view text);
// Characters outside CP866 become '?'; malformed UTF-8 bytes too.
std::string utf8ToCp866(std::string_view text);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);
// Decodes one code point at text[pos], advancing pos; malformed input gives U+FFFD.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace stabcrit::platform
