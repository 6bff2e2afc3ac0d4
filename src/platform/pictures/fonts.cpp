#include "platform/pictures/fonts.h"

#include <cstdio>
#include <stdexcept>

#include "code_page/code_page.h"
#include "platform/pictures/box_glyphs.h"
#include "platform/pictures/psf_font.h"

namespace stabcrit::platform {
namespace {

// Characters these fonts list under a neighbouring code point of the same shape.
struct Alternative {
  char32_t wanted;
  char32_t shown;
};
constexpr Alternative Alternatives[] = {
    {0x25BA, 0x25B6},  // ► as ▶
    {0x25C4, 0x25C0},  // ◄ as ◀
    {0x00A0, 0x0020},  // no-break space as a blank
};

std::optional<GlyphRows> glyphOrAlternative(const PsfFont& font, char32_t codePoint) {
  if (auto glyph = font.glyphFor(codePoint)) return glyph;
  for (const Alternative& a : Alternatives) {
    if (a.wanted == codePoint) return font.glyphFor(a.shown);
  }
  return std::nullopt;
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

void addProblem(std::string& problems, const std::string& problem) {
  if (!problems.empty()) problems += "; ";
  problems += problem;
}

// The 256 glyphs of code page 866 in byte order, each found through the
// font's Unicode table. A mixed single/double box glyph that the font lacks
// is drawn by rule along the font's own box lines.
Font codePageFont(const PsfFont& psf, const std::string& path, std::string& problems) {
  std::optional<BoxLines> measured = measureBoxLines(psf);
  BoxLines lines = measured ? *measured : centredBoxLines(psf.height);
  std::array<GlyphRows, 256> rows{};
  for (int byte = 0; byte < 256; ++byte) {
    char32_t codePoint = cp866ToUnicode(static_cast<std::uint8_t>(byte));
    std::optional<GlyphRows> glyph = glyphOrAlternative(psf, codePoint);
    if (!glyph) glyph = drawMixedBoxGlyph(codePoint, lines, psf.height);
    if (glyph) rows[byte] = *glyph;
    else
      addProblem(problems,
                 "font " + path + " has no glyph for byte " + hex(byte, 2) + " (U+" + hex(codePoint, 4) + ")");
  }
  return Font(psf.height, rows);
}

Font loadOne(const std::string& directory, const char* fileName, int height, std::string& problems) {
  std::string path = directory + "/" + fileName;
  try {
    PsfFont psf = readPsf1File(path);
    if (psf.height != height) {
      addProblem(problems, "font " + path + " has glyphs " + std::to_string(psf.height) + " pixels high, not " +
                               std::to_string(height));
      return Font();
    }
    return codePageFont(psf, path, problems);
  } catch (const std::runtime_error& e) {
    addProblem(problems, e.what());
    return Font();
  }
}

}  // namespace

std::unique_ptr<FontSet> loadFontSet(const std::string& directory) {
  auto set = std::make_unique<FontSet>();
  set->vga8 = loadOne(directory, "FullCyrSlav-VGA8.psf.gz", 8, set->problem);
  set->vga14 = loadOne(directory, "FullCyrSlav-VGA14.psf.gz", 14, set->problem);
  set->vga16 = loadOne(directory, "FullCyrSlav-VGA16.psf.gz", 16, set->problem);
  return set;
}

}  // namespace stabcrit::platform
