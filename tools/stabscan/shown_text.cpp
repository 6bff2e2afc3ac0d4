#include "shown_text.h"

#include <cstdio>
#include <iostream>

#include "code_page/code_page.h"

namespace stabcrit::stabscan {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The next character of `text` from `pos` on, shown; `pos` moves past it.
std::string nextShown(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t c = platform::decodeUtf8(text, pos);
  char escaped[8];
  // A malformed byte decodes as U+FFFD one byte on; a real U+FFFD takes three.
  if (c == Replacement && pos - start != 3) {
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[start]));
    return escaped;
  }
  if (!isControl(c)) return std::string(text.substr(start, pos - start));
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
