#pragma once
// Where a program's output holds a byte a terminal could take as (part of) a
// command: a control character other than the line end (C0, DEL, C1 as UTF-8
// or as a lone byte), or a byte of no UTF-8 character. For the tests that
// show that text from outside is printed escaped.
#include <cstddef>
#include <string>

#include "code_page/code_page.h"

namespace stabcrit::testing {

// The position of the first such byte; npos when there is none.
inline std::size_t rawControlIn(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const auto byte = static_cast<unsigned char>(text[pos]);
    const char32_t c = platform::decodeUtf8(text, pos);
    const bool malformed = c == 0xFFFD && pos - at != 3;
    if ((c < 0x20 && byte != '\n') || (c >= 0x7F && c <= 0x9F) || malformed) return at;
  }
  return std::string::npos;
}

}  // namespace stabcrit::testing
