#include "platform/terminal/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cerrno>
#include <clocale>

#include "code_page/code_page.h"

namespace stabcrit::platform {
namespace {

constexpr char32_t NoCharacter = 0xFFFF;  // a byte of the set that stands for no character

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool isUtf8Name(std::string_view codeset) { return sameName(codeset, "UTF-8") || sameName(codeset, "UTF8"); }

// The C and POSIX locales' set, by the names glibc and others give it.
bool isPlainAsciiName(std::string_view codeset) {
  return codeset.empty() || sameName(codeset, "ANSI_X3.4-1968") || sameName(codeset, "ASCII") ||
         sameName(codeset, "US-ASCII");
}

// Code page 866 has its home in the program's own table.
bool isCodePage866(std::string_view codeset) {
  return sameName(codeset, "IBM866") || sameName(codeset, "CP866") || sameName(codeset, "866");
}

// What each byte of a set stands for, through iconv; nullopt when iconv does
// not know the set or a byte starts a longer sequence (a multi-byte set).
std::optional<std::array<char32_t, 256>> charactersOfSet(std::string_view codeset) {
  iconv_t convert = iconv_open("UTF-32LE", std::string(codeset).c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::array<char32_t, 256> characters{};
  bool singleByte = true;
  for (int byte = 0; byte < 256 && singleByte; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
    // EINVAL: the byte begins a longer sequence; EILSEQ: it stands for nothing.
    if (done == static_cast<std::size_t>(-1) || sizeof out - outLeft != 4) {
      if (done == static_cast<std::size_t>(-1) && errno == EINVAL) singleByte = false;
      characters[static_cast<std::size_t>(byte)] = NoCharacter;
      continue;
    }
    characters[static_cast<std::size_t>(byte)] =
        out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
  }
  iconv_close(convert);
  if (!singleByte) return std::nullopt;
  // A set whose printable ASCII is not ASCII (EBCDIC, say) is none a terminal speaks.
  for (char32_t c = 0x20; c < 0x7F; ++c)
    if (characters[c] != c) return std::nullopt;
  return characters;
}

std::optional<std::array<char32_t, 256>> charactersOfCodePage866() {
  std::array<char32_t, 256> characters{};
  for (int byte = 0; byte < 256; ++byte)
    characters[static_cast<std::size_t>(byte)] = cp866ToUnicode(static_cast<std::uint8_t>(byte));
  // Below the blank and at 127 the terminal takes control characters, not the VGA symbols.
  for (int byte = 0; byte < 0x20; ++byte) characters[static_cast<std::size_t>(byte)] = static_cast<char32_t>(byte);
  characters[0x7F] = 0x7F;
  return characters;
}

bool isHorizontalLine(char32_t ch) {
  switch (ch) {
    case 0x2500:
    case 0x2501:
    case 0x2504:
    case 0x2505:
    case 0x2508:
    case 0x2509:
    case 0x254C:
    case 0x254D:
    case 0x2574:
    case 0x2576:
    case 0x2578:
    case 0x257A:
    case 0x257C:
    case 0x257E: return true;
    default: return false;
  }
}

bool isVerticalLine(char32_t ch) {
  switch (ch) {
    case 0x2502:
    case 0x2503:
    case 0x2506:
    case 0x2507:
    case 0x250A:
    case 0x250B:
    case 0x254E:
    case 0x254F:
    case 0x2551:
    case 0x2575:
    case 0x2577:
    case 0x2579:
    case 0x257B:
    case 0x257D:
    case 0x257F: return true;
    default: return false;
  }
}

}  // namespace

char32_t lookAlike(char32_t ch) {
  if (ch >= 0x2500 && ch <= 0x257F) {
    if (ch == 0x2550) return U'=';
    if (isHorizontalLine(ch)) return U'-';
    if (isVerticalLine(ch)) return U'|';
    return U'+';  // corners, tees and crossings
  }
  if (ch >= 0x2580 && ch <= 0x259F) {
    if (ch == 0x2591) return U'.';
    if (ch == 0x2592) return U':';
    return U'#';  // the dark shade, full and half blocks
  }
  switch (ch) {
    case 0x00A0: return U' ';
    case 0x00B7:
    case 0x2219:
    case 0x2022: return U'.';
    case 0x00B0: return U'o';
    case 0x2116: return U'N';
    case 0x221A: return U'V';
    case 0x25A0: return U'#';
    case 0x25AC:
    case 0x2194: return U'-';
    case 0x2195:
    case 0x21A8: return U'|';
    case 0x2190:
    case 0x25C4: return U'<';
    case 0x2192:
    case 0x25BA: return U'>';
    case 0x2191:
    case 0x25B2: return U'^';
    case 0x2193:
    case 0x25BC: return U'v';
    case 0x0401: return U'E';  // Ё, where a set lacks it, as Е would be: the nearest Latin
    case 0x0451: return U'e';
    default: return ch < 0x80 ? ch : U'?';
  }
}

TerminalCharset TerminalCharset::utf8() { return TerminalCharset(); }

std::optional<TerminalCharset> TerminalCharset::singleByte(std::string_view codeset) {
  if (isUtf8Name(codeset) || isPlainAsciiName(codeset)) return std::nullopt;
  auto characters = isCodePage866(codeset) ? charactersOfCodePage866() : charactersOfSet(codeset);
  if (!characters) return std::nullopt;
  TerminalCharset charset;
  charset.name_ = std::string(codeset);
  for (int byte = 255; byte >= 0; --byte) {  // the lowest byte wins where two stand for one character
    const char32_t ch = (*characters)[static_cast<std::size_t>(byte)];
    if (ch != NoCharacter) charset.bytes_[ch] = static_cast<std::uint8_t>(byte);
  }
  return charset;
}

std::optional<std::uint8_t> TerminalCharset::byteOf(char32_t ch) const {
  auto it = bytes_.find(ch);
  if (it == bytes_.end()) return std::nullopt;
  return it->second;
}

void TerminalCharset::append(std::string& out, char32_t ch) const {
  if (isUtf8()) return appendUtf8(out, ch);
  auto byte = byteOf(ch);
  if (!byte) byte = byteOf(lookAlike(ch));
  out += static_cast<char>(byte.value_or('?'));
}

std::size_t TerminalCharset::length(char32_t ch) const {
  if (!isUtf8()) return 1;
  return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

TerminalCharset charsetForCodeset(std::string_view codeset) {
  return TerminalCharset::singleByte(codeset).value_or(TerminalCharset::utf8());
}

TerminalCharset useTerminalCharsetOfLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  TerminalCharset charset = charsetForCodeset(codeset ? codeset : "");
  if (charset.isUtf8() && !isUtf8Name(codeset ? codeset : "")) std::setlocale(LC_CTYPE, "C.UTF-8");
  return charset;
}

}  // namespace stabcrit::platform
