/*
 * Decodes outside text one character at a time and replaces control characters and malformed bytes
 * with printable escapes. Printing and measuring both go through nextShown, so a caret placed by
 * shownWidth lines up with what shownText produced.
 */
#include "shown_text.h"

#include <cstdio>
#include <iostream>

#include "code_page/code_page.h"

namespace stabcrit::stabscan {

bool isControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

OutsideCharacter nextOutsideCharacter(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t c = platform::decodeUtf8(text, pos);
  return {c, c == 0xFFFD && pos - start != 3};
}

namespace {

// The next character of `text` from `pos` on, shown; `pos` moves past it.
std::string nextShown(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const auto [c, malformed] = nextOutsideCharacter(text, pos);
  char escaped[8];
  if (malformed) {
    // Without the cast, a signed char such as 0xFF would widen to a negative int and print as
    // ffffffff.
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[start]));
    return escaped;
  }
  if (!isControlCharacter(c)) return std::string(text.substr(start, pos - start));
  std::snprintf(escaped, sizeof escaped, c < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
  return escaped;
}

}  // namespace

std::string shownText(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) shown += nextShown(utf8, pos);
  return shown;
}

void complain(const std::string& message) { std::cerr << "stabscan: " << shownText(message) << "\n"; }

std::size_t shownWidth(std::string_view utf8, std::size_t characters) {
  std::size_t width = 0;
  // Stops at the end of the text if `characters` exceeds its length; ESC counts once here but adds
  // four columns.
  for (std::size_t pos = 0, n = 0; pos < utf8.size() && n < characters; ++n) {
    const std::string shown = nextShown(utf8, pos);
    std::size_t end = 0;
    // Each character of the shown form is one column.
    while (end < shown.size()) {
      platform::decodeUtf8(shown, end);
      ++width;
    }
  }
  return width;
}

}  // namespace stabcrit::stabscan
