// What the terminal display shows for the machine's screen: the cells it
// composes for the writer, checked character and colours separately.
#include "platform/terminal/terminal_display.h"

#include <gtest/gtest.h>

#include "platform/terminal/graphics_presenter.h"
#include "support/headless_machine.h"

namespace stabcrit::platform {
namespace {

using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

// Rows and columns count from 0 here, while the machine's locate and putCell count from 1. The
// caller must keep column + count within the grid.
std::u32string rowCharacters(const CellGrid& grid, int row, int column, int count) {
  std::u32string text;
  for (int c = column; c < column + count; ++c) text += grid.at(row, c).ch;
  return text;
}

// The line break after each row keeps a search from matching text that runs across two rows.
std::u32string allText(const CellGrid& grid) {
  std::u32string text;
  for (int row = 0; row < grid.rows; ++row) text += rowCharacters(grid, row, 0, grid.columns) + U"\n";
  return text;
}

TEST(TerminalDisplayFrame, TextCellsShowTheirCp866CharactersInTheirColours) {
  HeadlessMachine h;
  Machine& m = *h.machine;
  // The three numbers are foreground, background and border. The cls that follows fills the screen
  // with background 1, while the border keeps 6.
  m.color(14, 1, 6);
  m.cls();
  m.locate(3, 5);
  // Printing with false leaves the cursor right behind the text. The ten characters start at grid
  // column 4, so the Ж lands in column 14 of the same row.
  m.print(cp866("Привет ╔═╗"), false);
  // 30 is 14 + 16: the added 16 asks for blinking and the colour itself stays 14.
  m.color(30, 4);
  m.print(cp866("Ж"), false);
  TerminalFrame frame = composeTextFrame(m, 25, 80);

  EXPECT_EQ(rowCharacters(frame.grid, 2, 4, 11), U"Привет ╔═╗Ж");
  const TerminalCell& letter = frame.grid.at(2, 4);
  EXPECT_EQ(letter.foreground, 14);
  EXPECT_EQ(letter.background, 1);
  EXPECT_FALSE(letter.blink);
  const TerminalCell& blinking = frame.grid.at(2, 14);
  EXPECT_EQ(blinking.foreground, 14);
  EXPECT_EQ(blinking.background, 4);
  EXPECT_TRUE(blinking.blink);
  EXPECT_FALSE(blinking.underPicture);
}

TEST(TerminalDisplayFrame, ControlBytesShowAsVgaSymbolsAndZeroAsABlank) {
  HeadlessMachine h;
  Machine& m = *h.machine;
  // Byte 0 must come out as a space and not as a null character, which a terminal would not draw
  // as a cell.
  m.putCell(1, 1, 0x00, 0x07);
  m.putCell(1, 2, 0x01, 0x07);
  m.putCell(1, 3, 0x03, 0x07);
  m.putCell(1, 4, 0x1A, 0x07);
  TerminalFrame frame = composeTextFrame(m, 25, 80);
  EXPECT_EQ(rowCharacters(frame.grid, 0, 0, 4), U" ☺♥→");
}

TEST(TerminalDisplayFrame, ALargerTerminalShowsTheBorderColourAroundTheScreen) {
  HeadlessMachine h;
  Machine& m = *h.machine;
  m.color(14, 1, 6);
  m.cls();
  TerminalFrame frame = composeTextFrame(m, 30, 100);
  ASSERT_EQ(frame.grid.rows, 30);
  ASSERT_EQ(frame.grid.columns, 100);
  // The cells tested are the first one right of the 80 columns, the right edge of the last screen
  // row, the first one below the 25 rows and the far corner.
  for (auto [row, column] : {std::pair{0, 80}, std::pair{24, 99}, std::pair{25, 0}, std::pair{29, 99}}) {
    const TerminalCell& cell = frame.grid.at(row, column);
    EXPECT_EQ(cell.ch, U' ') << row << "," << column;
    EXPECT_EQ(cell.background, 6) << row << "," << column;
  }
  // The last cell of the machine's screen keeps the text background, so the border starts exactly
  // one cell further.
  EXPECT_EQ(frame.grid.at(24, 79).background, 1);
}

TEST(TerminalDisplayFrame, TheCursorStandsAtTheMachinesCursorInItsShape) {
  HeadlessMachine h;
  Machine& m = *h.machine;
  m.locate(7, 12);
  TerminalFrame frame = composeTextFrame(m, 25, 80);
  EXPECT_TRUE(frame.cursor.visible);
  EXPECT_EQ(frame.cursor.row, 6);
  EXPECT_EQ(frame.cursor.column, 11);
  EXPECT_EQ(frame.cursor.shape, CursorShape::Underline);
  m.setCursorShape(0, 7);
  EXPECT_EQ(composeTextFrame(m, 25, 80).cursor.shape, CursorShape::Block);
  m.setCursorVisible(false);
  EXPECT_FALSE(composeTextFrame(m, 25, 80).cursor.visible);
}

TEST(TerminalDisplayFrame, CursorShapeIsABlockWhenItStartsInTheUpperHalf) {
  struct Case {
    int start, stop;
    CursorShape shape;
  };
  // 4-7 is the edge case: starting exactly halfway down eight lines still gives a block. 12-13
  // lies low in a taller cell and stays an underline. 7-0, with its start after its stop, counts
  // as a block although 7 alone is low.
  for (Case c :
       {Case{6, 7, CursorShape::Underline}, Case{7, 7, CursorShape::Underline}, Case{12, 13, CursorShape::Underline},
        Case{0, 7, CursorShape::Block}, Case{4, 7, CursorShape::Block}, Case{7, 0, CursorShape::Block}}) {
    EXPECT_EQ(cursorShapeOf(c.start, c.stop), c.shape) << c.start << "-" << c.stop;
  }
}

TEST(TerminalDisplayFrame, ASmallTerminalGetsTheMessageInRussianAndEnglish) {
  HeadlessMachine h;
  h.machine->print("PROGRAM TEXT");
  GraphicsPresenter graphics(GraphicsChoice{}, 0, 0);
  TerminalFrame frame = composeScreenFrame(*h.machine, 20, 70, graphics);
  ASSERT_EQ(frame.grid.rows, 20);
  ASSERT_EQ(frame.grid.columns, 70);
  const std::u32string text = allText(frame.grid);
  // The message gives columns before rows, the other way round from the arguments 20 and 70. At
  // this width each sentence must fit on one row, because allText puts a break between rows.
  EXPECT_NE(text.find(U"Окно терминала мало: нужно 80 x 25, сейчас 70 x 20."), std::u32string::npos);
  EXPECT_NE(text.find(U"Terminal too small: need 80 x 25, now 70 x 20."), std::u32string::npos);
  EXPECT_EQ(text.find(U"PROGRAM"), std::u32string::npos);
  EXPECT_FALSE(frame.cursor.visible);
}

TEST(TerminalDisplayFrame, TheMessageWrapsOnANarrowTerminal) {
  TerminalFrame frame = composeTooSmallFrame(12, 20);
  std::u32string joined;
  for (int row = 0; row < frame.grid.rows; ++row) {
    std::u32string line = rowCharacters(frame.grid, row, 0, 20);
    while (!line.empty() && line.back() == U' ') line.pop_back();
    // Blank rows are skipped and the others joined by one space, so the comparison holds only if
    // lines break between words and start at column 0. A word cut in two would gain a space, and
    // an indented line would keep its extra ones.
    if (!line.empty()) joined += (joined.empty() ? U"" : U" ") + line;
  }
  EXPECT_EQ(joined,
            U"Окно терминала мало: нужно 80 x 25, сейчас 20 x 12. Terminal too small: need 80 x 25, now 20 x 12.");
}

TEST(TerminalDisplayFrame, AGraphicsScreenShownAsPixelsLeavesItsCellsToThePicture) {
  HeadlessMachine h;
  Machine& m = *h.machine;
  m.screen(8);
  GraphicsPresenter graphics(GraphicsChoice{GraphicsMethod::Sixel, false}, 8, 16);
  TerminalFrame frame = composeScreenFrame(m, 30, 90, graphics);
  // The picture covers 80 x 25 cells of the 90 x 30 terminal, so the flag must hold at both
  // corners and end one cell beyond, to the right and below.
  EXPECT_TRUE(frame.grid.at(0, 0).underPicture);
  EXPECT_TRUE(frame.grid.at(24, 79).underPicture);
  EXPECT_FALSE(frame.grid.at(24, 80).underPicture);
  EXPECT_FALSE(frame.grid.at(25, 0).underPicture);
  EXPECT_FALSE(frame.cursor.visible);
  // A terminal of just 25 rows: the picture stops one row short of the bottom.
  TerminalFrame exact = composeScreenFrame(m, 25, 80, graphics);
  // These cells must agree with the picture itself: pictureUpdate makes it only 24 rows high on a
  // terminal of 25.
  EXPECT_TRUE(exact.grid.at(23, 0).underPicture);
  EXPECT_FALSE(exact.grid.at(24, 0).underPicture);
}

TEST(TerminalDisplayFrame, AGraphicsScreenAsAMosaicShowsItsPrintedTextAsCharacters) {
  HeadlessMachine h;
  Machine& m = *h.machine;
  m.screen(8);
  m.color(14);
  m.locate(2, 3);
  m.print(cp866("Корень"), false);
  // Text rows are 8 pixels high on this screen. Pixel row 100 lies in grid row 12, which starts at
  // 96, and is the first row of its lower half.
  m.line(0, 100, 639, 100, 1);
  GraphicsPresenter graphics(GraphicsChoice{GraphicsMethod::Mosaic, false}, 8, 16);
  TerminalFrame frame = composeScreenFrame(m, 25, 80, graphics);
  EXPECT_EQ(rowCharacters(frame.grid, 1, 2, 6), U"Корень");
  EXPECT_EQ(frame.grid.at(1, 2).foreground, 14);
  EXPECT_EQ(frame.grid.at(1, 2).background, 0);
  EXPECT_FALSE(frame.grid.at(1, 2).underPicture);
  // The blue line through text row 13 is drawn in half blocks, not lost.
  const TerminalCell& line = frame.grid.at(12, 40);
  // A lower half block in blue and an upper half block on a blue background look the same, so
  // either is accepted.
  EXPECT_TRUE((line.ch == U'▄' && line.foreground == 1) || (line.ch == U'▀' && line.background == 1))
      << "U+" << std::hex << static_cast<unsigned>(line.ch) << " fg " << int(line.foreground) << " bg "
      << int(line.background);
}

}  // namespace
}  // namespace stabcrit::platform
