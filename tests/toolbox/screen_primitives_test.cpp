/*
 * Checks the routines that print, fill, recolour, save and restore rectangles of text memory,
 * mostly by comparing cells or a whole-screen copy taken beforehand. The cases pin down the
 * addressing they share: a position becomes a running cell number, so a column past 80 or below 1
 * lands on a neighbouring row, and cells off the screen are skipped on writing and read as blanks.
 * Many tests lay down a pattern first, so that a stray write shows up where a blank screen might
 * hide it.
 */
#include "toolbox/screen_primitives.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/headless_machine.h"
#include "support/screen_assertions.h"

namespace stabcrit::toolbox {
namespace {

using testing::fillPattern;
using testing::sameScreen;
using testing::Screen;

class ScreenPrimitives : public ::testing::Test {
 protected:
  platform::Machine& machine() { return *headless.machine; }
  testing::HeadlessMachine headless;
};

TEST_F(ScreenPrimitives, QprintWritesTextInOneAttributeWithoutTouchingCursorOrColour) {
  // Cursor and colour are moved to values of their own first, so that a QPRINT that used or reset
  // them would be noticed.
  machine().locate(10, 20);
  machine().color(14, 4);
  const platform::CursorState cursorBefore = machine().cursor();
  const std::uint8_t colourBefore = machine().currentAttribute();

  QPRINT(machine(), 3, 7, "Hello", 0x1E);

  EXPECT_EQ(headless.rowText(3, 7, 5), "Hello");
  for (int col = 7; col < 12; ++col) EXPECT_EQ(machine().attrAt(3, col), 0x1E) << "column " << col;
  EXPECT_EQ(machine().charAt(3, 6), ' ');
  EXPECT_EQ(machine().attrAt(3, 12), 0x07);
  EXPECT_EQ(machine().cursor().row, cursorBefore.row);
  EXPECT_EQ(machine().cursor().column, cursorBefore.column);
  EXPECT_EQ(machine().currentAttribute(), colourBefore);
}

TEST_F(ScreenPrimitives, EmptyTextChangesNothing) {
  fillPattern(machine());
  const Screen before = machine().textMemory();
  QPRINT(machine(), 5, 5, "", 0x70);
  QPRINTC(machine(), 5, 1, 80, "", 0x70);
  EXPECT_TRUE(sameScreen(before, machine().textMemory()));
}

TEST_F(ScreenPrimitives, TextPastColumn80ContinuesOnTheNextRow) {
  QPRINT(machine(), 4, 78, "abcdef", 0x1F);
  EXPECT_EQ(headless.rowText(4, 78, 3), "abc");
  EXPECT_EQ(headless.rowText(5, 1, 3), "def");
  EXPECT_EQ(machine().attrAt(5, 3), 0x1F);
  EXPECT_EQ(machine().charAt(5, 4), ' ');
}

// Counting cells from 0, (6 - 1) * 80 + (0 - 1) = 399, which is row 5, column 80.
TEST_F(ScreenPrimitives, ColumnZeroIsTheLastCellOfThePreviousRow) {
  QPRINT(machine(), 6, 0, "xy", 0x2A);
  EXPECT_EQ(machine().charAt(5, 80), 'x');
  EXPECT_EQ(machine().charAt(6, 1), 'y');
}

TEST_F(ScreenPrimitives, WritesOutsideTheScreenAreDropped) {
  fillPattern(machine());
  Screen expected = machine().textMemory();
  // Clipping works cell by cell: "ab" still lands in the last two cells, and the QFILL below keeps
  // rows 24 and 25 of its five.
  QPRINT(machine(), 25, 79, "abcd", 0x4F);  // the last two characters fall past the end
  QPRINT(machine(), 0, 1, "above", 0x4F);
  QFILL(machine(), 24, 1, 5, 2, '#', 0x4F);
  QATTR(machine(), -3, 1, 2, 80, 0x4F);
  // Text memory holds two bytes per cell, the character and then the attribute, so column 79 of
  // row 25 starts at byte (24 * 80 + 78) * 2 = 3996.
  expected[(24 * 80 + 78) * 2] = 'a';
  expected[(24 * 80 + 78) * 2 + 1] = 0x4F;
  expected[(24 * 80 + 79) * 2] = 'b';
  expected[(24 * 80 + 79) * 2 + 1] = 0x4F;
  for (int row = 24; row <= 25; ++row)
    for (int col = 1; col <= 2; ++col) {
      expected[platform::Machine::cellOffset(row, col)] = '#';
      expected[platform::Machine::cellOffset(row, col) + 1] = 0x4F;
    }
  EXPECT_TRUE(sameScreen(expected, machine().textMemory()));
}

TEST_F(ScreenPrimitives, ReadsOutsideTheScreenGiveBlanks) {
  QPRINT(machine(), 25, 1, "Z", 0x1E);
  // Preset to 0xFFFF so that the blanks for row 26 are seen to be written: 0x0720 is a space in
  // attribute 7, the attribute being the high byte.
  std::vector<std::uint16_t> buffer(4, 0xFFFF);
  QSAVE(machine(), 25, 1, 2, 2, buffer);
  EXPECT_EQ(buffer[0], 0x1E00 | 'Z');
  EXPECT_EQ(buffer[2], 0x0720);
  EXPECT_EQ(buffer[3], 0x0720);
}

TEST_F(ScreenPrimitives, OnlyTheLowBytesOfCharacterAndAttributeCount) {
  QPRINT(machine(), 1, 1, "a", COLORATTR(1, 39));
  QFILL(machine(), 2, 1, 1, 1, 0x141, 0x31E);
  // In 16 bits -226 is 0xFF1E, so its low byte is 0x1E.
  QATTR(machine(), 3, 1, 1, 1, -226);  // 0x...1E
  EXPECT_EQ(machine().attrAt(1, 1), 0x71);
  EXPECT_EQ(machine().charAt(2, 1), 0x41);
  EXPECT_EQ(machine().attrAt(2, 1), 0x1E);
  EXPECT_EQ(machine().attrAt(3, 1), 0x1E);
}

struct CentringCase {
  int left, right;
  const char* text;
  int startColumn;
};

TEST_F(ScreenPrimitives, QprintcStartsAtTheMiddleLessHalfTheLength) {
  const CentringCase cases[] = {
      {5, 74, "[ 16 characters]", 31},  // a title on a 70-column frame
      {1, 10, "ab", 4},                 // the uneven margin falls on the right
      {5, 75, "ten chars!", 35},
      {5, 74, "ten chars!", 34},
      {1, 80, "x", 40},
      {1, 80, "", 0},        // nothing printed
      {200, 100, "ab", 21},  // the sum 300 is taken in 8 bits: 44
      {261, 10, "ab", 6},    // 261 counts as 5
  };
  for (const CentringCase& c : cases) {
    // A new screen for each case, or the scan below could find the text of an earlier one.
    testing::HeadlessMachine fresh;
    QPRINTC(*fresh.machine, 12, c.left, c.right, c.text, 0x2F);
    // Searching by attribute finds the start even if the text begins with a space; 0 remains when
    // nothing was printed, as the empty text expects.
    int first = 0;
    for (int col = 1; col <= 80 && first == 0; ++col)
      if (fresh.machine->attrAt(12, col) == 0x2F) first = col;
    EXPECT_EQ(first, c.startColumn) << "text \"" << c.text << "\" between " << c.left << " and " << c.right;
    if (first > 0) {
      EXPECT_EQ(fresh.rowText(12, first, static_cast<int>(std::string_view(c.text).size())), c.text);
    }
  }
}

TEST_F(ScreenPrimitives, QattrKeepsCharactersAndQfillReplacesBothBytes) {
  fillPattern(machine());
  const Screen before = machine().textMemory();
  QATTR(machine(), 2, 3, 2, 4, 0x5C);
  QFILL(machine(), 10, 3, 2, 4, '*', 0x3B);
  for (int row = 2; row <= 3; ++row)
    for (int col = 3; col <= 6; ++col) {
      EXPECT_EQ(machine().charAt(row, col), before[platform::Machine::cellOffset(row, col)]);
      EXPECT_EQ(machine().attrAt(row, col), 0x5C);
    }
  for (int row = 10; row <= 11; ++row)
    for (int col = 3; col <= 6; ++col) {
      EXPECT_EQ(machine().charAt(row, col), '*');
      EXPECT_EQ(machine().attrAt(row, col), 0x3B);
    }
  // The cells just right of the recoloured block and just below the filled one must still hold the
  // pattern.
  EXPECT_EQ(machine().attrAt(2, 7), before[platform::Machine::cellOffset(2, 7) + 1]);
  EXPECT_EQ(machine().charAt(12, 3), before[platform::Machine::cellOffset(12, 3)]);
}

TEST_F(ScreenPrimitives, QsaveStoresOneWordPerCellRowAfterRowFromTheGivenElement) {
  QPRINT(machine(), 8, 10, "abc", 0x17);
  QPRINT(machine(), 9, 10, "def", 0x2E);
  std::vector<std::uint16_t> buffer(10, 0xEEEE);
  // The words start at element 2; the 0xEEEE left at both ends shows that exactly six were stored,
  // such as 0x1761 for "a" in attribute 0x17.
  QSAVE(machine(), 8, 10, 2, 3, std::span(buffer).subspan(2));
  const std::vector<std::uint16_t> expected = {0xEEEE, 0xEEEE, 0x1761, 0x1762, 0x1763,
                                               0x2E64, 0x2E65, 0x2E66, 0xEEEE, 0xEEEE};
  EXPECT_EQ(buffer, expected);
}

TEST_F(ScreenPrimitives, QrestBringsBackWhatQsaveTookEvenPastColumn80) {
  fillPattern(machine());
  const Screen before = machine().textMemory();
  std::vector<std::uint16_t> buffer(3 * 6);
  QSAVE(machine(), 5, 77, 3, 6, buffer);  // each row takes the first two cells of the next row
  QFILL(machine(), 5, 77, 3, 6, ' ', 0);
  EXPECT_EQ(machine().attrAt(6, 2), 0);
  EXPECT_EQ(machine().attrAt(8, 2), 0);
  // Column 3 lies just beyond the spill: columns 81 and 82 of row 5 are columns 1 and 2 of row 6.
  EXPECT_NE(machine().attrAt(6, 3), 0);
  QREST(machine(), 5, 77, 3, 6, buffer);
  EXPECT_TRUE(sameScreen(before, machine().textMemory()));
}

// A foreground of 16 or more sets the blink bit: 20 gives 4 + 16 * 1 + 128 = 148. The background
// is not cut to 3 bits, so (1, 39) gives 625, more than a byte.
TEST(ColorAttr, BuildsForegroundPlusSixteenTimesBackgroundAndTheBlinkBit) {
  const std::array<std::array<int, 3>, 6> cases = {
      {{14, 1, 30}, {7, 1, 23}, {1, 7, 113}, {1, 39, 625}, {20, 1, 148}, {0, 0, 0}}};
  for (const auto& [fg, bg, attr] : cases)
    EXPECT_EQ(COLORATTR(fg, bg), attr) << "COLORATTR(" << fg << ", " << bg << ")";
}

}  // namespace
}  // namespace stabcrit::toolbox
