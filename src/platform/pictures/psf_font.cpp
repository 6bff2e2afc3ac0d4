/*
 * Reads a PSF1 console font, gzipped or plain, into glyph bitmaps and a map from code point to
 * glyph index. readPsf1File unpacks the file into memory and hands it to parsePsf1, which checks
 * header and sizes before copying the bitmaps and then reads the Unicode table behind them. Bad
 * input ends in a runtime_error naming the font, so a half-filled font is not returned.
 */
#include "platform/pictures/psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace stabcrit::platform {
namespace {

constexpr std::uint8_t Magic0 = 0x36;
constexpr std::uint8_t Magic1 = 0x04;
constexpr std::uint8_t Mode512 = 0x01;
constexpr std::uint8_t ModeHasTable = 0x02 | 0x04;
constexpr std::uint16_t StartSequence = 0xFFFE;
constexpr std::uint16_t EndOfGlyph = 0xFFFF;
// A console font is a few kilobytes; anything this large is not one.
constexpr std::size_t MaximumFileSize = 1 << 20;

std::runtime_error fontError(const std::string& name, const std::string& what) {
  return std::runtime_error("font " + name + ": " + what);
}

// Reads the Unicode table: for each glyph, single code points, then optional
// sequences (each introduced by FFFE), up to FFFF. Sequences describe combined
// characters, which a code-page font never needs, so they are passed over.
void readUnicodeTable(const std::vector<std::uint8_t>& bytes, std::size_t offset, PsfFont& font,
                      const std::string& name) {
  for (std::size_t glyph = 0; glyph < font.glyphs.size(); ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (offset + 2 > bytes.size()) throw fontError(name, "the Unicode table ends early");
      auto value = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
      offset += 2;
      if (value == EndOfGlyph) break;
      // Once set, inSequence holds until FFFF, so everything after a glyph's first FFFE is
      // skipped. try_emplace keeps the first glyph listed for a code point and ignores later
      // duplicates.
      if (value == StartSequence) inSequence = true;
      else if (!inSequence) font.glyphOf.try_emplace(value, glyph);
    }
  }
}

}  // namespace

std::optional<GlyphRows> PsfFont::glyphFor(char32_t codePoint) const {
  auto it = glyphOf.find(codePoint);
  if (it == glyphOf.end()) return std::nullopt;
  return glyphs[it->second];
}

PsfFont parsePsf1(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < 4 || bytes[0] != Magic0 || bytes[1] != Magic1) throw fontError(name, "not a PSF1 font");
  std::uint8_t mode = bytes[2];
  int height = bytes[3];
  // A GlyphRows has room for 32 rows, so this bound keeps the memcpy below inside it.
  if (height < 1 || height > 32) throw fontError(name, "glyph height " + std::to_string(height) + " is not 1 to 32");
  if ((mode & ModeHasTable) == 0) throw fontError(name, "has no Unicode table");
  std::size_t count = (mode & Mode512) ? 512 : 256;
  // Four header bytes, then one byte per glyph row: 256 glyphs of 16 rows put the table at 4 +
  // 4096 = 4100.
  std::size_t tableOffset = 4 + count * static_cast<std::size_t>(height);
  if (bytes.size() < tableOffset) throw fontError(name, "the glyphs end early");

  PsfFont font;
  font.height = height;
  font.glyphs.resize(count);
  for (std::size_t g = 0; g < count; ++g) {
    std::memcpy(font.glyphs[g].data(), &bytes[4 + g * height], static_cast<std::size_t>(height));
  }
  readUnicodeTable(bytes, tableOffset, font, name);
  return font;
}

PsfFont readPsf1File(const std::string& path) {
  // Clearing errno keeps a stale error out of the message; if gzopen fails without setting it,
  // ENOENT is reported.
  errno = 0;
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "rb"), &gzclose);
  if (!file) throw fontError(path, std::string("cannot be opened: ") + std::strerror(errno != 0 ? errno : ENOENT));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[8192];
  for (;;) {
    int n = gzread(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      int code = 0;
      const char* message = gzerror(file.get(), &code);
      throw fontError(path, std::string("cannot be read: ") + message);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Counts unpacked bytes after each chunk, so a small file that expands hugely is stopped
    // within 8192 bytes of the limit.
    if (bytes.size() > MaximumFileSize) throw fontError(path, "is too large for a console font");
  }
  return parsePsf1(bytes, path);
}

}  // namespace stabcrit::platform
