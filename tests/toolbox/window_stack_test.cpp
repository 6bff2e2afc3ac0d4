/*
 * Checks the stack of overlapping text windows: what opening one draws, saves and records, and how
 * closing brings back the cells underneath. Windows close in the reverse of their opening order,
 * and titles and centred lines go to the top one. Most tests compare the screen with a copy taken
 * before opening, on a patterned background. The growing animation is tested twice, as the list of
 * boxes from explodeBoxes and as the frames a recording display sees. The last tests reach the two
 * limits, 29 open windows and save cell 8000.
 */
#include "toolbox/window_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/basic/basic_error.h"
#include "support/headless_machine.h"
#include "support/screen_assertions.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stand in Box's own namespace, outside the unnamed one.
void PrintTo(const Box& box, std::ostream* os) {
  *os << "(" << box.row << ", " << box.col << ") " << box.height << " x " << box.width;
}

namespace {

using platform::Machine;
using testing::fillPattern;
using testing::sameScreen;
using testing::Screen;

constexpr int Attr = 0x1E;

// The stack's initializer dereferences the machine, so headless must stay declared before windows.
class WindowStackTest : public ::testing::Test {
 protected:
  Machine& machine() { return *headless.machine; }
  testing::HeadlessMachine headless;
  WindowStack windows{*headless.machine};
};

// Checks both halves of a cell and names its position, since the calls sit in loops where the
// source line alone would not tell which cell failed.
void expectCell(const Machine& m, int row, int col, int ch, int attr) {
  EXPECT_EQ(m.charAt(row, col), ch) << "character at (" << row << ", " << col << ")";
  EXPECT_EQ(m.attrAt(row, col), attr) << "attribute at (" << row << ", " << col << ")";
}

TEST_F(WindowStackTest, ClosingBThenARestoresEveryCellShadowsIncluded) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(5, 10, 8, 30, Attr, 1, 2, 0);  // A, right shadow
  // B will cover part of A and of its shadow in columns 40 and 41, so the first close has to bring
  // back this picture and not the bare background.
  const Screen withA = machine().textMemory();
  windows.WOPEN(9, 6, 10, 40, 0x4F, 2, 1, 1);  // B over A's shadow, left shadow, grown
  windows.WTITLE(2, "[ B ]");
  windows.WCENTER(2, "inside B");
  EXPECT_EQ(windows.depth(), 2);

  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(withA, machine().textMemory()));
  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(original, machine().textMemory()));
  EXPECT_EQ(windows.depth(), 0);
}

TEST_F(WindowStackTest, DrawingOverAnOpenWindowIsUndoneByItsClose) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(3, 3, 5, 10, Attr, 2, 2, 0);
  // Both texts stay inside the window, rows 3 to 7 and columns 3 to 12. The close puts back the
  // cells saved at opening, so it doesn't matter who drew there since.
  QPRINT(machine(), 4, 4, "scribble", 0x70);
  machine().locate(6, 5);
  machine().print("printed");
  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(original, machine().textMemory()));
}

TEST_F(WindowStackTest, RightShadowIsTwoColumnsDownTheSideAndARowBelowShiftedByTwo) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(4, 10, 5, 20, Attr, 1, 2, 0);  // rows 4-8, columns 10-29
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // The whole screen is sorted into window, shadow and background; a shadow one column too
      // wide or a row too high fails as a changed background cell. The window's own cells are left
      // to the frame tests.
      const bool inWindow = row >= 4 && row <= 8 && col >= 10 && col <= 29;
      const bool sideStrip = row >= 5 && row <= 8 && (col == 30 || col == 31);
      const bool bottomStrip = row == 9 && col >= 12 && col <= 31;
      if (sideStrip || bottomStrip) {
        expectCell(machine(), row, col, ' ', 0);
      } else if (!inWindow) {
        expectCell(machine(), row, col, original[Machine::cellOffset(row, col)],
                   original[Machine::cellOffset(row, col) + 1]);
      }
    }
  // Column 10 of the row below stays bare, as the strip there starts at 12.
  expectCell(machine(), 9, 10, original[Machine::cellOffset(9, 10)], original[Machine::cellOffset(9, 10) + 1]);
}

TEST_F(WindowStackTest, LeftShadowIsTwoColumnsLeftOfTheWindowAndARowBelow) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(4, 10, 5, 20, Attr, 1, 1, 0);
  for (int row = 5; row <= 8; ++row) {
    expectCell(machine(), row, 8, ' ', 0);
    expectCell(machine(), row, 9, ' ', 0);
  }
  // The bottom strip is as wide as the window, 20 columns, but starts two columns left of it, at
  // 8, and so ends at 27.
  for (int col = 8; col <= 27; ++col) expectCell(machine(), 9, col, ' ', 0);
  expectCell(machine(), 4, 8, original[Machine::cellOffset(4, 8)], original[Machine::cellOffset(4, 8) + 1]);
  expectCell(machine(), 9, 28, original[Machine::cellOffset(9, 28)], original[Machine::cellOffset(9, 28) + 1]);
  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(original, machine().textMemory()));
}

TEST_F(WindowStackTest, RightShadowOfAWindowEndingAtColumn79SpillsIntoTheNextRowsAndIsRestored) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(10, 60, 4, 20, Attr, 2, 2, 0);  // columns 60-79; shadow at 80 and "81"
  for (int row = 11; row <= 13; ++row) {
    expectCell(machine(), row, 80, ' ', 0);
    // The saved block is addressed in the same running way as the shadow, which is why the close
    // below can also restore these cells on the next row.
    expectCell(machine(), row + 1, 1, ' ', 0);  // column 81 of the row above
  }
  // The side strip starts one row below the window's top, so row 10 spills nothing into row 11.
  expectCell(machine(), 11, 1, original[Machine::cellOffset(11, 1)], original[Machine::cellOffset(11, 1) + 1]);
  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(original, machine().textMemory()));
}

// A slot takes twice the saved cells plus one: 23 * 80 = 1840 cells give 2 * 1840 + 1 = 3681.
// Opening a window also sets the start of the next record's slot, so record(2) can be read while
// one window is open.
TEST_F(WindowStackTest, AFullWidthWindowSaves1840CellsInASlotOf3681) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(1, 1, 23, 80, 0x17, 0, 0, 0);
  EXPECT_EQ(windows.record(1).slotStart, 0);
  EXPECT_EQ(windows.record(2).slotStart, 3681);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col) expectCell(machine(), row, col, ' ', 0x17);
  expectCell(machine(), 24, 1, original[Machine::cellOffset(24, 1)], original[Machine::cellOffset(24, 1) + 1]);

  windows.WOPEN(7, 5, 11, 70, Attr, 2, 2, 0);  // 12 x 72 = 864 saved cells
  // A shadow adds one row and two columns to the saved block: (11 + 1) * (70 + 2) = 864 cells, and
  // 2 * 864 + 1 = 1729.
  EXPECT_EQ(windows.record(3).slotStart - windows.record(2).slotStart, 1729);
  windows.WCLOSE();
  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(original, machine().textMemory()));
}

TEST_F(WindowStackTest, RecordKeepsTheWindowsArguments) {
  windows.WOPEN(2, 3, 6, 12, 0x2B, 4, 1, 0);
  const WindowRecord& r = windows.top();
  // The addresses are compared: top() must refer to the stored record itself and not to a copy.
  EXPECT_EQ(&r, &windows.record(1));
  EXPECT_EQ(r.row, 2);
  EXPECT_EQ(r.col, 3);
  EXPECT_EQ(r.height, 6);
  EXPECT_EQ(r.width, 12);
  EXPECT_EQ(r.attr, 0x2B);
  EXPECT_EQ(r.frame, 4);
  EXPECT_EQ(r.shadow, 1);
}

// Closing an empty stack is no exception: the message is printed at the cursor, which then moves
// to the start of the next row, and the depth stays 0 instead of going negative.
TEST_F(WindowStackTest, ClosingWithNothingOpenPrintsNoWindowToRemove) {
  machine().locate(5, 1);
  windows.WCLOSE();
  EXPECT_EQ(headless.rowText(5, 1, 19), "NO WINDOW TO REMOVE");
  EXPECT_EQ(machine().cursor().row, 6);
  EXPECT_EQ(machine().cursor().column, 1);
  EXPECT_EQ(windows.depth(), 0);
}

// Expected character codes from the DOS code page, where 196 and 179 are single lines and 205 and
// 186 double ones.
struct FrameCase {
  int style;
  int topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
};

// Style 1 is single and style 2 double; 3 has single horizontals with double sides, and 4 the
// reverse. Style 5 differs from 2 only in its top left character, 17.
TEST_F(WindowStackTest, EachFrameStyleDrawsItsEightCharactersAndABlankInterior) {
  const FrameCase cases[] = {
      {1, 218, 196, 191, 179, 179, 192, 196, 217}, {2, 201, 205, 187, 186, 186, 200, 205, 188},
      {3, 214, 196, 183, 186, 186, 211, 196, 189}, {4, 213, 205, 184, 179, 179, 212, 205, 190},
      {5, 17, 205, 187, 186, 186, 200, 205, 188},
  };
  for (const FrameCase& f : cases) {
    SCOPED_TRACE("frame style " + std::to_string(f.style));
    testing::HeadlessMachine fresh;
    fillPattern(*fresh.machine);
    WBOX(*fresh.machine, 3, 4, 4, 6, Attr, f.style);  // rows 3-6, columns 4-9
    const Machine& m = *fresh.machine;
    expectCell(m, 3, 4, f.topLeft, Attr);
    expectCell(m, 3, 9, f.topRight, Attr);
    expectCell(m, 6, 4, f.bottomLeft, Attr);
    expectCell(m, 6, 9, f.bottomRight, Attr);
    for (int col = 5; col <= 8; ++col) {
      expectCell(m, 3, col, f.top, Attr);
      expectCell(m, 6, col, f.bottom, Attr);
      for (int row = 4; row <= 5; ++row) expectCell(m, row, col, ' ', Attr);
    }
    for (int row = 4; row <= 5; ++row) {
      expectCell(m, row, 4, f.left, Attr);
      expectCell(m, row, 9, f.right, Attr);
    }
  }
}

TEST_F(WindowStackTest, AWindowWithoutFrameIsAPlainRectangleWithItsShadow) {
  windows.WOPEN(3, 4, 4, 6, Attr, 0, 2, 0);
  for (int row = 3; row <= 6; ++row)
    for (int col = 4; col <= 9; ++col) expectCell(machine(), row, col, ' ', Attr);
  expectCell(machine(), 4, 10, ' ', 0);
  expectCell(machine(), 7, 6, ' ', 0);
}

TEST_F(WindowStackTest, WboxOfHeightOrWidthTwoDrawsNothing) {
  fillPattern(machine());
  const Screen before = machine().textMemory();
  // WBOX draws only if both height and width are above 2. The second call shows that this holds
  // without a frame too.
  WBOX(machine(), 5, 5, 2, 10, Attr, 1);
  WBOX(machine(), 5, 5, 10, 2, Attr, 0);
  EXPECT_TRUE(sameScreen(before, machine().textMemory()));
}

TEST_F(WindowStackTest, AWindowTwoRowsHighIsSavedAndRecordedButOnlyItsShadowIsDrawn) {
  fillPattern(machine());
  const Screen original = machine().textMemory();
  windows.WOPEN(5, 5, 2, 10, Attr, 2, 2, 0);
  EXPECT_EQ(windows.depth(), 1);
  // The block is saved with its shadow although the window itself is too low to draw: 3 rows by 12
  // columns, so 2 * 36 + 1 = 73.
  EXPECT_EQ(windows.record(2).slotStart, 2 * 3 * 12 + 1);
  expectCell(machine(), 5, 5, original[Machine::cellOffset(5, 5)], original[Machine::cellOffset(5, 5) + 1]);
  expectCell(machine(), 6, 15, ' ', 0);
  expectCell(machine(), 7, 7, ' ', 0);
  windows.WCLOSE();
  EXPECT_TRUE(sameScreen(original, machine().textMemory()));
}

// Gives each size the position that centres it in the full window, rounding down. In a window of
// 11 by 70 at (7, 5), a box of 3 by 8 starts at row 7 + 4 = 11 and column 5 + 31 = 36.
std::vector<Box> centredBoxes(int row, int col, int height, int width, const std::vector<std::pair<int, int>>& sizes) {
  std::vector<Box> boxes;
  for (auto [h, w] : sizes) boxes.push_back({row + (height - h) / 2, col + (width - w) / 2, h, w});
  return boxes;
}

// Each box is 2 rows higher and 8 columns wider, four on each side. The height stops at 11 with
// the fifth box while the width goes on, and the last step is cut from 8 to 6 to end on exactly
// 70.
TEST(ExplodeBoxes, AnElevenBySeventyWindowGrowsInNineBoxesWithStepFour) {
  const std::vector<Box> expected =
      centredBoxes(7, 5, 11, 70, {{3, 8}, {5, 16}, {7, 24}, {9, 32}, {11, 40}, {11, 48}, {11, 56}, {11, 64}, {11, 70}});
  EXPECT_EQ(explodeBoxes(7, 5, 11, 70), expected);
}

// Here the first box already has the full height, so only the width grows; 64 is a multiple of 8
// and the last step needs no cut.
TEST(ExplodeBoxes, AThreeBySixtyFourWindowGrowsInEightBoxesThreeRowsHigh) {
  const std::vector<Box> expected =
      centredBoxes(10, 9, 3, 64, {{3, 8}, {3, 16}, {3, 24}, {3, 32}, {3, 40}, {3, 48}, {3, 56}, {3, 64}});
  EXPECT_EQ(explodeBoxes(10, 9, 3, 64), expected);
}

TEST(ExplodeBoxes, NarrowWindowsStepOneColumnAndEmptyOnesGrowNothing) {
  // Width \ height + 1 = 1 for a tall narrow window; the first box is 2 x 3 and draws nothing.
  const std::vector<Box> expected = {{4, 3, 2, 3}, {3, 2, 4, 5}, {2, 2, 6, 5}, {1, 2, 8, 5}};
  // The heights run 2, 4, 6, 8, while the width reaches its full 5 at the second box and stays
  // there.
  EXPECT_EQ(explodeBoxes(1, 2, 8, 5), expected);
  // A height of 0 or a negative width gives an empty list, so there is nothing to animate.
  EXPECT_TRUE(explodeBoxes(1, 1, 0, 10).empty());
  EXPECT_TRUE(explodeBoxes(1, 1, 10, -1).empty());
}

// Takes, at each animation frame, the rectangle covered by the window's
// attribute: each box covers the one before it, so that is the box just drawn.
class BoxRecordingDisplay : public platform::HeadlessDisplay {
 public:
  explicit BoxRecordingDisplay(int attr) : attr_(attr) {}
  void animationFrame(const Machine& machine) override {
    // Rows and columns count from 1, so 0 can mean that no matching cell has been found yet.
    Box box{0, 0, 0, 0};
    int lastRow = 0, lastCol = 0;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        if (machine.attrAt(row, col) != attr_) continue;
        if (box.row == 0 || row < box.row) box.row = row;
        if (box.col == 0 || col < box.col) box.col = col;
        lastRow = std::max(lastRow, row);
        lastCol = std::max(lastCol, col);
      }
    box.height = lastRow - box.row + 1;
    box.width = lastCol - box.col + 1;
    boxes.push_back(box);
    // The base class still gets the frame, because the tests also ask this display for
    // animationFrames().
    HeadlessDisplay::animationFrame(machine);
  }
  std::vector<Box> boxes;

 private:
  int attr_;
};

TEST(GrowingWindow, PresentsEachBoxAsOneFrameAndEndsAsTheStaticWindow) {
  auto owned = std::make_unique<BoxRecordingDisplay>(Attr);
  // The reference is taken before the pointer moves into the machine, which then owns the display;
  // it stays valid while the machine lives.
  BoxRecordingDisplay& display = *owned;
  Machine grown(std::move(owned));
  WindowStack windows(grown);
  windows.WOPEN(7, 5, 11, 70, Attr, 2, 2, 1);

  // The shadow has attribute 0 and so does not widen the recorded rectangles.
  EXPECT_EQ(display.boxes, explodeBoxes(7, 5, 11, 70));
  EXPECT_EQ(display.animationFrames(), 9);

  // The same window opened without growing on a second machine: the animation must leave nothing
  // behind, neither parts of smaller boxes nor a different shadow.
  testing::HeadlessMachine still;
  WindowStack stillWindows(*still.machine);
  stillWindows.WOPEN(7, 5, 11, 70, Attr, 2, 2, 0);
  EXPECT_TRUE(sameScreen(still.machine->textMemory(), grown.textMemory()));
  EXPECT_EQ(still.display->animationFrames(), 0);
}

TEST(GrowingWindow, BoxesTooSmallToDrawAreNotPresented) {
  auto owned = std::make_unique<BoxRecordingDisplay>(Attr);
  BoxRecordingDisplay& display = *owned;
  Machine grown(std::move(owned));
  WindowStack windows(grown);
  windows.WOPEN(1, 2, 8, 5, Attr, 1, 0, 1);
  // explodeBoxes lists four boxes for this window, but the first, 2 by 3, is too low for WBOX to
  // draw and must not cost a frame.
  const std::vector<Box> visible = {{3, 2, 4, 5}, {2, 2, 6, 5}, {1, 2, 8, 5}};
  EXPECT_EQ(display.boxes, visible);
}

struct TitleCase {
  int position;
  int row;
  int column;
};

TEST_F(WindowStackTest, TitlesGoOnTheSixFramePositions) {
  // Window at (5, 5), 8 rows by 70 columns: frame rows 5 and 12, columns 5 to 74.
  const TitleCase cases[] = {{1, 5, 7}, {2, 5, 35}, {3, 5, 64}, {4, 12, 7}, {5, 12, 35}, {6, 12, 64}};
  for (const TitleCase& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    testing::HeadlessMachine fresh;
    WindowStack stack(*fresh.machine);
    stack.WOPEN(5, 5, 8, 70, Attr, 2, 0, 0);
    stack.WTITLE(c.position, "[ title ]");
    EXPECT_EQ(fresh.rowText(c.row, c.column, 9), "[ title ]");
    EXPECT_EQ(fresh.machine->attrAt(c.row, c.column), Attr);
    // The frame's double line must go on right up to the title on both sides, so WTITLE adds no
    // blanks of its own.
    EXPECT_EQ(fresh.machine->charAt(c.row, c.column - 1), 205);
    EXPECT_EQ(fresh.machine->charAt(c.row, c.column + 9), 205);
  }
}

TEST_F(WindowStackTest, TitlePositionsOutsideOneToSixPrintNothing) {
  windows.WOPEN(5, 5, 8, 70, Attr, 2, 2, 0);
  const Screen before = machine().textMemory();
  windows.WTITLE(0, "[ none ]");
  windows.WTITLE(7, "[ none ]");
  EXPECT_TRUE(sameScreen(before, machine().textMemory()));
}

// The title is not cut to fit: the window covers columns 20 to 27 and the text 16 to 25, so its
// first four characters stand outside the frame.
TEST_F(WindowStackTest, ARightTitleLongerThanTheWindowRunsLeftOverTheFrame) {
  windows.WOPEN(5, 20, 4, 8, Attr, 1, 0, 0);
  windows.WTITLE(3, "0123456789");  // starts at 20 + 8 - 10 - 2 = 16
  EXPECT_EQ(headless.rowText(5, 16, 10), "0123456789");
  EXPECT_EQ(machine().attrAt(5, 16), Attr);
}

TEST_F(WindowStackTest, CentredLineStandsOneColumnRightOfACentredTitleOnAnEvenWidth) {
  windows.WOPEN(5, 5, 8, 70, Attr, 2, 0, 0);
  windows.WTITLE(2, "0123456789");
  windows.WCENTER(1, "0123456789");
  windows.WCENTER(3, "abc");
  EXPECT_EQ(headless.rowText(5, 34, 10), "0123456789");
  EXPECT_EQ(headless.rowText(6, 35, 10), "0123456789");
  EXPECT_EQ(machine().charAt(6, 34), ' ');
  EXPECT_EQ(headless.rowText(8, 39, 3), "abc");  // (5 + 75) \ 2 - 3 \ 2
  EXPECT_EQ(machine().attrAt(6, 35), Attr);
}

TEST_F(WindowStackTest, TitleAndCentredLineGoToTheTopWindowOnly) {
  windows.WOPEN(2, 2, 6, 20, 0x17, 1, 0, 0);
  windows.WOPEN(10, 30, 6, 20, 0x4E, 1, 0, 0);
  windows.WTITLE(1, "top");
  windows.WCENTER(2, "mid");
  EXPECT_EQ(headless.rowText(10, 32, 3), "top");
  EXPECT_EQ(headless.rowText(12, 39, 3), "mid");
  EXPECT_EQ(machine().attrAt(12, 39), 0x4E);
  // Column 4 is where a left title of the lower window would start; its frame line is still there.
  EXPECT_EQ(machine().charAt(2, 4), 196);
}

TEST_F(WindowStackTest, TwentyNineWindowsOpenAndAThirtiethIsAnInternalErrorNamingItsArguments) {
  // Small windows without shadow save 9 cells in slots of 19, so 29 of them end far below cell
  // 8000 and it is the count that stops the next one.
  for (int i = 1; i <= 29; ++i) windows.WOPEN(1 + i % 20, 1 + i, 3, 3, Attr, 1, 0, 0);
  EXPECT_EQ(windows.depth(), 29);
  // The refusal has to come before any drawing, so the screen and the depth are compared
  // afterwards.
  const Screen before = machine().textMemory();
  try {
    windows.WOPEN(4, 5, 6, 7, Attr, 2, 1, 0);
    FAIL() << "a 30th window opened";
  } catch (const platform::InternalError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("at most 29 windows"), std::string::npos) << message;
    // The message gives the arguments in decimal, so the attribute 0x1E appears as 30.
    EXPECT_NE(message.find("WOPEN(4, 5, 6, 7, 30, 2, 1, 0)"), std::string::npos) << message;
  }
  EXPECT_EQ(windows.depth(), 29);
  EXPECT_TRUE(sameScreen(before, machine().textMemory()));
  // One close makes room again, which shows that the failed call left the stack usable.
  windows.WCLOSE();
  windows.WOPEN(4, 5, 6, 7, Attr, 2, 1, 0);
  EXPECT_EQ(windows.depth(), 29);
}

TEST_F(WindowStackTest, SavedCellsMayEndAtCell8000ButNotPastIt) {
  windows.WOPEN(1, 1, 25, 80, Attr, 0, 0, 0);  // cells 0-1999, next slot at 4001
  // Taller than the screen on purpose, to save 50 * 80 = 4000 cells and end exactly on the last
  // one allowed.
  windows.WOPEN(1, 1, 50, 80, Attr, 0, 0, 0);  // cells 4001-8000
  EXPECT_EQ(windows.depth(), 2);
  windows.WCLOSE();
  try {
    // With the second window closed the next slot starts at 4001 again, and 4001 cells from there
    // run one past the limit.
    windows.WOPEN(1, 1, 4001, 1, Attr, 0, 0, 0);  // cells 4001-8001
    FAIL() << "a window saved past the save buffer";
  } catch (const platform::InternalError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("cells 4001 to 8001, past cell 8000"), std::string::npos) << message;
    EXPECT_NE(message.find("WOPEN(1, 1, 4001, 1, 30, 0, 0, 0)"), std::string::npos) << message;
  }
  EXPECT_EQ(windows.depth(), 1);
}

}  // namespace
}  // namespace stabcrit::toolbox
