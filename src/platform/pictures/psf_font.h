#pragma once
// A PC Screen Font (PSF1, as the Linux console uses them, usually gzipped):
// 256 or 512 glyphs of 8 pixels width and the Unicode table that says which
// characters each glyph shows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace stabcrit::platform {

using GlyphRows = std::array<std::uint8_t, 32>;  // bit 7 = leftmost pixel

struct PsfFont {
  int height = 0;
  std::vector<GlyphRows> glyphs;
  std::unordered_map<char32_t, std::size_t> glyphOf;  // the first glyph listing each code point

  std::optional<GlyphRows> glyphFor(char32_t codePoint) const;
};

// Parses PSF1 bytes; `name` is used in the error text. Throws
// std::runtime_error saying what is wrong with the file.
PsfFont parsePsf1(const std::vector<std::uint8_t>& bytes, const std::string& name);

// Reads a PSF1 file, gzipped or not (zlib reads both). Throws std::runtime_error.
PsfFont readPsf1File(const std::string& path);

}  // namespace stabcrit::platform
