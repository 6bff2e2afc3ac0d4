#pragma once
// Box-drawing glyphs drawn by rule, for a font that lacks some of the mixed
// single/double ones: the lines are placed where the font's own single and
// double lines run, and joined as the VGA fonts join them.
#include <cstdint>
#include <optional>

#include "platform/pictures/psf_font.h"

namespace stabcrit::platform {

// Where a font draws its box lines: pixel columns as a mask (bit 7 = column
// 0), pixel rows as inclusive ranges.
struct BoxLines {
  std::uint8_t singleColumns = 0x10;
  std::uint8_t doubleLeftColumns = 0x20;
  std::uint8_t doubleRightColumns = 0x08;
  int singleFirstRow = 0, singleLastRow = 0;
  int doubleTopFirstRow = 0, doubleTopLastRow = 0;
  int doubleBottomFirstRow = 0, doubleBottomLastRow = 0;
};

// One-pixel lines at the cell's centre column and row, double lines one
// pixel either side of them: for a font whose own lines cannot be measured.
BoxLines centredBoxLines(int height);

// Measures the lines of the font's │ ║ ─ ═; nothing when one of them is
// missing or not a plain straight line (or pair of lines).
std::optional<BoxLines> measureBoxLines(const PsfFont& font);

// True for the box characters with single lines one way and double lines the other (╒ ╫ ...).
bool isMixedBoxCharacter(char32_t codePoint);

// The glyph of a mixed single/double box character; nothing for any other character.
std::optional<GlyphRows> drawMixedBoxGlyph(char32_t codePoint, const BoxLines& lines, int height);

}  // namespace stabcrit::platform
