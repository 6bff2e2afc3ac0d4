#pragma once
// The character set the terminal speaks. Nearly always UTF-8; a terminal set
// up for KOI8-R, CP1251, ISO-8859-5, CP866 or another single-byte set (the
// locale says which) is written in that set, and what the set cannot show
// falls back to a look-alike: frames to + - | =, blocks to #, arrows to
// < > ^ v, anything else to '?'. Keys typed in such a terminal are decoded by
// the same locale (ncurses reads through it).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace stabcrit::platform {

class TerminalCharset {
 public:
  static TerminalCharset utf8();
  // A single-byte set by the name the locale gives it (nl_langinfo(CODESET));
  // nullopt when the system cannot convert it or it is not single-byte.
  static std::optional<TerminalCharset> singleByte(std::string_view codeset);

  bool isUtf8() const { return bytes_.empty(); }
  const std::string& name() const { return name_; }

  // The byte of a character in a single-byte set, nullopt when it has none.
  std::optional<std::uint8_t> byteOf(char32_t ch) const;
  // Appends what the terminal shows for the character: its own form, or its
  // look-alike's where the set lacks it.
  void append(std::string& out, char32_t ch) const;
  // How many bytes `append` writes.
  std::size_t length(char32_t ch) const;

 private:
  std::string name_ = "UTF-8";
  std::unordered_map<char32_t, std::uint8_t> bytes_;  // empty for UTF-8
};

// The look-alike of a character that a set may lack, from plain ASCII; '?'
// when there is none.
char32_t lookAlike(char32_t ch);

// The set for a locale's character set name: that single-byte set when the
// system has it; UTF-8 for UTF-8, for the C and POSIX locales (an unset
// locale, nearly always in front of a UTF-8 terminal) and for a set that is
// neither.
TerminalCharset charsetForCodeset(std::string_view codeset);

// Takes LC_CTYPE from the environment and gives the terminal's set; when that
// is UTF-8 but the locale is not, LC_CTYPE becomes C.UTF-8, so that ncurses
// decodes the keys as UTF-8 too.
TerminalCharset useTerminalCharsetOfLocale();

}  // namespace stabcrit::platform
