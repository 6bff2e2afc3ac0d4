// Text printed on the graphics screens: the glyph in its cell and the text
// grid, and the scroll of text rows 1 to 24.
#include <gtest/gtest.h>

#include "platform/pictures/fonts.h"
#include "platform/pictures/graphics_screen.h"

namespace stabcrit::platform {
namespace {

// A font whose glyph for every character c has row y = c + y, so each row of
// each cell is recognisable.
Font countingFont(int height) {
  std::array<std::array<std::uint8_t, 32>, 256> rows{};
  for (int c = 0; c < 256; ++c) {
    for (int y = 0; y < height; ++y) rows[c][y] = static_cast<std::uint8_t>(c + y);
  }
  return Font(height, rows);
}

// The bits of one pixel row of a cell, bit 7 leftmost, as drawn in `colour`.
std::uint8_t cellRowBits(const GraphicsScreen& screen, int row, int column, int y, int colour) {
  std::uint8_t bits = 0;
  for (int x = 0; x < 8; ++x) {
    std::uint8_t p = screen.pixel((column - 1) * 8 + x, (row - 1) * screen.cellHeight() + y);
    EXPECT_TRUE(p == 0 || p == colour) << "pixel " << x << "," << y << " is " << int(p);
    if (p == colour) bits |= static_cast<std::uint8_t>(0x80 >> x);
  }
  return bits;
}

TEST(GraphicsText, ACharacterIsDrawnInItsCellInTheColourOnBackgroundZero) {
  for (int mode : {8, 9}) {
    GraphicsScreen screen;
    screen.reset(mode);
    Font font = countingFont(screen.cellHeight());
    // Colour the cell first: printing replaces its pixels entirely.
    for (int y = 0; y < screen.cellHeight(); ++y)
      screen.line(16, screen.cellHeight() + y, 23, screen.cellHeight() + y, 5);
    screen.putChar(2, 3, 'A', 30, &font);
    for (int y = 0; y < screen.cellHeight(); ++y) {
      EXPECT_EQ(cellRowBits(screen, 2, 3, y, 14), static_cast<std::uint8_t>('A' + y))
          << "mode " << mode << " row " << y;
    }
    EXPECT_EQ(screen.pixel(15, screen.cellHeight()), 0) << "the cell to the left is untouched";
    EXPECT_EQ(screen.pixel(24, screen.cellHeight()), 0) << "the cell to the right is untouched";
    const GraphicsTextCell& cell = screen.textCell(2, 3);
    EXPECT_EQ(cell.ch, 'A');
    EXPECT_EQ(cell.colour, 14);
    EXPECT_TRUE(cell.printed);
    EXPECT_FALSE(screen.textCell(2, 4).printed);
  }
}

TEST(GraphicsText, TheLastCellOfTheScreenReachesItsBottomRightCorner) {
  GraphicsScreen screen;
  screen.reset(9);
  Font font = countingFont(14);
  screen.putChar(25, 80, 0xFF, 15, &font);  // row 13 of glyph 255 is 255 + 13 = 12: bits 00001100
  EXPECT_EQ(cellRowBits(screen, 25, 80, 13, 15), 12);
  EXPECT_EQ(screen.pixel(636, 349), 15);
  EXPECT_EQ(screen.pixel(639, 349), 0);
}

TEST(GraphicsText, ScrollingMovesTextRowsUpAndBlanksRow24ButNotRow25) {
  GraphicsScreen screen;
  screen.reset(8);
  Font font = countingFont(8);
  screen.putChar(1, 1, 'X', 2, &font);
  screen.putChar(2, 5, 'B', 3, &font);
  screen.putChar(24, 7, 'C', 4, &font);
  screen.putChar(25, 9, 'D', 6, &font);
  screen.scrollTextRows();
  EXPECT_EQ(screen.textCell(1, 5).ch, 'B');
  EXPECT_EQ(screen.textCell(1, 5).colour, 3);
  EXPECT_FALSE(screen.textCell(1, 1).printed) << "row 1 scrolled away";
  EXPECT_EQ(screen.textCell(23, 7).ch, 'C');
  EXPECT_FALSE(screen.textCell(24, 7).printed);
  EXPECT_EQ(screen.textCell(25, 9).ch, 'D');
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(cellRowBits(screen, 1, 5, y, 3), static_cast<std::uint8_t>('B' + y));
    EXPECT_EQ(cellRowBits(screen, 23, 7, y, 4), static_cast<std::uint8_t>('C' + y));
    EXPECT_EQ(cellRowBits(screen, 24, 7, y, 4), 0);
    EXPECT_EQ(cellRowBits(screen, 25, 9, y, 6), static_cast<std::uint8_t>('D' + y));
  }
}

TEST(GraphicsText, WithoutAFontTheCharacterIsRecordedAndItsCellBlanked) {
  GraphicsScreen screen;
  screen.reset(8);
  screen.line(0, 0, 7, 0, 9);
  screen.putChar(1, 1, 'Q', 9, nullptr);
  EXPECT_EQ(screen.textCell(1, 1).ch, 'Q');
  EXPECT_EQ(screen.pixel(3, 0), 0);
}

}  // namespace
}  // namespace stabcrit::platform
