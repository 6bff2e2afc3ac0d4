/*
 * Converts between code page 866 bytes, Unicode code points and UTF-8. One 256-entry table, filled
 * at compile time, gives the code point of a byte, and a sorted copy of it, made on first use, is
 * searched for the way back. Outgoing text goes byte by byte through the table, or past it for
 * control characters, into appendUtf8. Incoming text passes from decodeUtf8 to unicodeToCp866, and
 * what has no byte becomes '?'.
 */
#include "code_page/code_page.h"

#include <algorithm>
#include <array>
#include <utility>

namespace stabcrit::platform {
namespace {

// Bytes 0x00-0x1F as the VGA text font draws them (0x00 is a blank cell).
constexpr char32_t Low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
                              0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
                              0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Bytes 0xB0-0xDF: shades, box drawing and blocks.
constexpr char32_t Box[48] = {0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563,
                              0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
                              0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
                              0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
                              0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

// Bytes 0xF0-0xFF.
constexpr char32_t High[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                               0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The Cyrillic small letters are split around the box drawing: 0xAF gives U+043F and 0xE0 the next
// code point, U+0440. Each branch relies on the ones before it for its lower bound, so their order
// matters.
constexpr std::array<char32_t, 256> buildTable() {
  std::array<char32_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20) t[b] = Low[b];
    else if (b < 0x7F) t[b] = static_cast<char32_t>(b);
    else if (b == 0x7F) t[b] = 0x2302;
    else if (b < 0xB0) t[b] = static_cast<char32_t>(0x0410 + (b - 0x80));  // А..Я а..п
    else if (b < 0xE0) t[b] = Box[b - 0xB0];
    else if (b < 0xF0) t[b] = static_cast<char32_t>(0x0440 + (b - 0xE0));  // р..я
    else t[b] = High[b - 0xF0];
  }
  return t;
}

constexpr std::array<char32_t, 256> Table = buildTable();

// The reverse table, sorted by code point; built once.
struct Reverse {
  std::array<std::pair<char32_t, std::uint8_t>, 256> entries{};
  Reverse() {
    for (int b = 0; b < 256; ++b) entries[b] = {Table[b], static_cast<std::uint8_t>(b)};
    // Byte 0x00 and 0x20 both show as a blank: a typed blank is 0x20.
    entries[0].first = 0;
    // Pairs compare by code point first, the order the binary search in unicodeToCp866 needs.
    // Entry 0 has to be changed before the sort.
    std::sort(entries.begin(), entries.end());
  }
};

const Reverse& reverse() {
  static const Reverse r;
  return r;
}

}  // namespace

char32_t cp866ToUnicode(std::uint8_t byte) { return Table[byte]; }

std::optional<std::uint8_t> unicodeToCp866(char32_t codePoint) {
  const auto& e = reverse().entries;
  // Byte 0 is the smallest second member a pair can have, so the search cannot step past a
  // matching code point.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, std::uint8_t>{codePoint, 0});
  if (it != e.end() && it->first == codePoint) return it->second;
  // U+0001-U+001F are not in the table, where the low bytes stand for symbols: U+000A gives byte
  // 0x0A, and so does U+25D9.
  if (codePoint < 0x20) return static_cast<std::uint8_t>(codePoint);  // control characters pass as they are
  return std::nullopt;
}

// The lead byte tells the length and each later byte carries six bits: U+0410 becomes D0 90,
// U+2502 becomes E2 94 82. The value is not checked here, so the caller keeps it within U+10FFFF.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// pos must lie inside the text, since the first byte is read unchecked. Malformed input moves pos
// by one byte only, so a good character right after a broken lead byte is still read.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // An overlong form (C0 A0 for a blank), a surrogate or a value past U+10FFFF
  // is malformed too: read as a character it could pass for a separator.
  static constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return c;
}

std::string cp866ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char b : text) appendUtf8(out, Table[b]);
  return out;
}

std::string cp866TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char b : text) appendUtf8(out, b < 0x20 || b == 0x7F ? char32_t{b} : Table[b]);
  return out;
}

std::string utf8ToCp866(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // No step is needed here, because decodeUtf8 moves pos by at least one byte on every path.
  for (std::size_t pos = 0; pos < text.size();) {
    auto byte = unicodeToCp866(decodeUtf8(text, pos));
    out += static_cast<char>(byte.value_or('?'));
  }
  return out;
}

}  // namespace stabcrit::platform
