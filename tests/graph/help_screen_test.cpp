// The F1 legend: the three turtle glyphs, the legend screen on the 640 x 350
// grid, the handler that brings the text screen back, and F1 pressed in the
// middle of a menu, a field and the graph.
#include "graph/help_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graph/results_screen.h"
#include "input/key_constants.h"
#include "interval/interval_dialog.h"
#include "support/headless_machine.h"
#include "support/screen_assertions.h"
#include "toolbox/pop_menu.h"
#include "toolbox/screen_primitives.h"

// A conversation lives in tests/search; its header has no dependencies on the folder.
#include "support/conversation.h"

namespace stabcrit::graph {
namespace {

using platform::GraphicsScreen;
using platform::Machine;
using stabcrit::testing::Conversation;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

constexpr int Black = 0, Green = 2, Brown = 6, Yellow = 14;

// All four bounds are inclusive, and they come in the order left, right, top, bottom, not as two
// corner points.
struct Extent {
  int left, right, top, bottom;
  bool operator==(const Extent&) const = default;
};

// Lets a failed comparison print the bounds in readable form.
std::ostream& operator<<(std::ostream& out, const Extent& e) {
  return out << "x " << e.left << ".." << e.right << ", y " << e.top << ".." << e.bottom;
}

// The extent of the pixels of one colour inside a region, nullopt when there are none.
std::optional<Extent> extentOf(const GraphicsScreen& screen, int colour, Extent region) {
  std::optional<Extent> found;
  for (int y = region.top; y <= region.bottom; ++y) {
    for (int x = region.left; x <= region.right; ++x) {
      if (screen.pixel(x, y) != colour) continue;
      // The first hit makes a box of one pixel, which gives the minimum and maximum steps below a
      // valid start.
      if (!found) found = Extent{x, x, y, y};
      found->left = std::min(found->left, x);
      found->right = std::max(found->right, x);
      found->top = std::min(found->top, y);
      found->bottom = std::max(found->bottom, y);
    }
  }
  return found;
}

Extent shifted(Extent e, int dx, int dy) { return {e.left + dx, e.right + dx, e.top + dy, e.bottom + dy}; }

// Offsets from the graphics cursor at the start of each glyph.
const Extent Eta{0, 12, -11, 7};
// y grows downwards, so negative offsets lie above the cursor. Phi rises 17 rows and ends on the
// cursor's own row, whereas Eta also reaches 7 rows below it.
const Extent Phi{0, 12, -17, 0};
const Extent Nu{1, 11, -16, 0};

std::string gridText(const GraphicsScreen& screen, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(screen.textCell(row, c).ch);
  return text;
}

::testing::AssertionResult gridColourIs(const GraphicsScreen& screen, int row, int column, int count, int colour) {
  // A cell must have been printed as well as have the right colour, so a blank counts only if the
  // program wrote it. The first cell that differs is the one reported.
  for (int c = column; c < column + count; ++c) {
    const auto& cell = screen.textCell(row, c);
    if (!cell.printed || cell.colour != colour)
      return ::testing::AssertionFailure() << "(" << row << ", " << c << ") printed " << cell.printed << " in colour "
                                           << int(cell.colour) << ", expected " << colour;
  }
  return ::testing::AssertionSuccess();
}

class HelpScreen : public ::testing::Test {
 protected:
  // The order of these members matters: the reference and the window stack both use the machine
  // owned by h, so h has to be constructed first.
  HeadlessMachine h;
  Machine& machine = *h.machine;
  toolbox::WindowStack windows{machine};
};

TEST_F(HelpScreen, EachGlyphDrawsInYellowOverItsExtentFromTheGraphicsCursor) {
  struct Case {
    float kind;
    Extent extent;
  };
  for (const Case& c : {Case{1, Eta}, Case{2, Phi}, Case{3, Nu}}) {
    SCOPED_TRACE(c.kind);
    machine.screen(9);
    // Plotting in black moves the graphics cursor to the start point without leaving a coloured
    // pixel that would widen the measured extent.
    machine.pset(300, 200, Black);
    DrawGlyph(machine, c.kind);
    const Extent whole{0, 639, 0, 349};
    EXPECT_EQ(extentOf(machine.graphics(), Yellow, whole), shifted(c.extent, 300, 200));
    int others = 0;
    // Counts pixels that are neither background nor yellow, so a glyph that also drew in another
    // colour would be caught.
    for (std::uint8_t pixel : machine.graphics().pixels()) others += pixel != Black && pixel != Yellow;
    EXPECT_EQ(others, 0);
  }
}

TEST_F(HelpScreen, AGlyphKindOtherThanOneToThreeDrawsNothing) {
  machine.screen(9);
  machine.pset(300, 200, Black);
  // Taken once, before the loop: since no kind may draw or move the cursor, each pass can start
  // from what the previous one left.
  const std::vector<std::uint8_t> before = machine.graphics().pixels();
  // 1.5 shows that a fractional kind is not rounded to a neighbouring glyph.
  for (float kind : {0.0f, 4.0f, 1.5f, -1.0f}) {
    DrawGlyph(machine, kind);
    EXPECT_EQ(machine.graphics().pixels(), before) << "kind " << kind;
    EXPECT_EQ(machine.graphics().cursorX(), 300);
    EXPECT_EQ(machine.graphics().cursorY(), 200);
  }
}

TEST_F(HelpScreen, TheLegendPrintsItsLinesInTheirColoursOnTheMode9Grid) {
  ShowLegend(machine);
  ASSERT_EQ(machine.screenMode(), 9);
  const GraphicsScreen& screen = machine.graphics();
  struct Line {
    int row;
    const char* index;
    const char* description;
  };
  // Each index is five characters from column 15, so its description starts at column 20. The two
  // blanks between the parentheses leave room for the nu drawn there.
  const std::vector<Line> lines = {
      {8, "1(  )", " - cоответственно H1(x)"},  {10, "2(  )", " - cоответственно H2(x)"},
      {12, "1(  )", " - cоответственно F1(x)"}, {14, "2(  )", " - cоответственно F2(x)"},
      {16, "3(  )", " - cоответственно F3(x)"}, {18, "4(  )", " - cоответственно F4(x)"},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.row);
    const std::string description = cp866(line.description);
    EXPECT_EQ(gridText(screen, line.row, 15, 5), line.index);
    EXPECT_TRUE(gridColourIs(screen, line.row, 15, 5, Yellow));
    EXPECT_EQ(gridText(screen, line.row, 20, static_cast<int>(description.size())), description);
    EXPECT_TRUE(gridColourIs(screen, line.row, 20, static_cast<int>(description.size()), Brown));
    // The description starts with a blank, a dash and a blank in columns 20 to 22, which puts its
    // first letter in column 23. Latin c and Cyrillic с look alike but have different codes.
    EXPECT_EQ(screen.textCell(line.row, 23).ch, 'c') << "a Latin c begins the word";
    EXPECT_EQ(screen.textCell(line.row, 24).ch, static_cast<std::uint8_t>(cp866("о")[0]));
  }
  // The seventh line has no index in front. Its 18 characters, the two closing blanks included,
  // fill columns 17 to 34, so the yellow x follows in column 35.
  const std::string seventh = cp866("- cоответственно  ");
  EXPECT_EQ(gridText(screen, 20, 17, 18), seventh);
  EXPECT_TRUE(gridColourIs(screen, 20, 17, 18, Brown));
  EXPECT_EQ(screen.textCell(20, 19).ch, 'c');
  EXPECT_EQ(gridText(screen, 20, 35, 1), "x");
  EXPECT_TRUE(gridColourIs(screen, 20, 35, 1, Yellow));

  const std::string exit = cp866("[ Для выхода - Esc ]");
  EXPECT_EQ(gridText(screen, 22, 25, static_cast<int>(exit.size())), exit);
  EXPECT_TRUE(gridColourIs(screen, 22, 25, static_cast<int>(exit.size()), Green));
}

TEST_F(HelpScreen, TheLegendFramesAreTwoYellowBoxesWithAGapBetween) {
  ShowLegend(machine);
  const GraphicsScreen& screen = machine.graphics();
  // The exit line, printed after the frames on row 22 (y 294..307), covers
  // the bottom edges under its cells, columns 25 to 44.
  const int exitLeft = 24 * 8, exitRight = 44 * 8 - 1;
  // The outer box lies two pixels outside the inner one. Both bottom edges, y 300 and 302, pass
  // through the exit line, so x 192 to 351 is skipped there; the top and side edges are checked in
  // full.
  for (auto [left, top, right, bottom] : {std::array{70, 80, 500, 300}, std::array{68, 78, 502, 302}}) {
    for (int x = left; x <= right; ++x) {
      EXPECT_EQ(screen.pixel(x, top), Yellow) << x << "," << top;
      if (x < exitLeft || x > exitRight) {
        EXPECT_EQ(screen.pixel(x, bottom), Yellow) << x << "," << bottom;
      }
    }
    for (int y = top; y <= bottom; ++y) {
      EXPECT_EQ(screen.pixel(left, y), Yellow) << left << "," << y;
      EXPECT_EQ(screen.pixel(right, y), Yellow) << right << "," << y;
    }
  }
  // The edges stand at 68 and 70 across and at 78 and 80 down, which leaves a gap of a single
  // pixel at x 69 and y 79.
  for (int x = 69; x <= 501; ++x) EXPECT_EQ(screen.pixel(x, 79), Black) << "gap at " << x;
  for (int y = 79; y <= 301; ++y) EXPECT_EQ(screen.pixel(69, y), Black) << "gap at " << y;
}

TEST_F(HelpScreen, EachLetterStandsLeftOfItsIndexAndEachNuBetweenItsParentheses) {
  ShowLegend(machine);
  const GraphicsScreen& screen = machine.graphics();
  struct Glyph {
    int x, y;
    Extent extent;
  };
  // Left of column 15 (x < 112) nothing but the letters is yellow.
  const std::vector<Glyph> letters = {{95, 105, Eta}, {95, 135, Eta}, {95, 165, Phi},
                                      {95, 195, Phi}, {95, 225, Phi}, {95, 255, Phi}};
  // The search starts at x 71 to keep the frame edges at 68 and 70 out. A band from 20 rows above
  // to 10 below holds a whole letter, yet none of the next one, as the letters stand 30 rows
  // apart.
  for (const Glyph& g : letters) {
    SCOPED_TRACE(g.y);
    EXPECT_EQ(extentOf(screen, Yellow, {71, 111, g.y - 20, g.y + 10}), shifted(g.extent, g.x, g.y));
  }
  // The text of this line begins at column 17, x 128, so the region stops at 127. It starts at y
  // 262, below the last phi, which ends at 255.
  EXPECT_EQ(extentOf(screen, Yellow, {71, 127, 262, 290}), shifted(Nu, 110, 280)) << "the nu of the seventh line";
  // Columns 17 and 18 (x 128..143) are the blanks between "(" and ")".
  for (int y = 110; y <= 270; y += 28) {
    // The indexed lines are two text rows of 14 pixels apart, hence the step of 28. The loop
    // visits 110, 138, 166, 194, 222 and 250, one for each of the six lines.
    SCOPED_TRACE(y);
    EXPECT_EQ(extentOf(screen, Yellow, {128, 143, y - 20, y + 10}), shifted(Nu, 130, y));
  }
}

TEST_F(HelpScreen, TheHandlerShowsTheLegendUntilEscAndBringsTheTextScreenBack) {
  stabcrit::testing::fillPattern(machine);
  machine.color(14, 1);
  machine.setSoftKeyLabel(1, cp866("Помощь"));
  machine.showSoftKeyLine();
  // Switches to another colour and border after the soft-key line is drawn. The yellow on blue and
  // the border 6 found at the end must therefore come from the handler.
  machine.color(7, 0, 0);
  const Machine::TextMemory before = machine.textMemory();

  Conversation talk(h);
  // None of these three keys is Esc. That the next turn still finds mode 9 shows they were
  // swallowed without ending the legend.
  talk.turn(
      [&](const Machine& m) {
        EXPECT_EQ(m.screenMode(), 9);
        EXPECT_FALSE(m.softKeyLineShown());
        EXPECT_EQ(windows.depth(), 1);
      },
      "a <Enter> <Down>");
  talk.turn([&](const Machine& m) { EXPECT_EQ(m.screenMode(), 9) << "only Esc ends the legend"; }, "<Esc>");
  HelpKeyHandler(machine, windows);

  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(machine.screenMode(), 0);
  EXPECT_EQ(windows.depth(), 0);
  Machine::TextMemory expected = before;
  // Row 25: the soft-key line again, in yellow on blue (column 80 is not part of it).
  const std::string label = cp866("Помощь");
  // Builds row 25 by position within each group of eight columns. Column 73 gives (72 / 8 + 1) %
  // 10 = 0, the digit of the tenth key. The six-letter label fills columns 2 to 7 in swapped
  // colours, 0xE1.
  for (int column = 1; column <= 79; ++column) {
    const int entry = (column - 1) % 8;
    char ch = ' ';
    std::uint8_t attribute = 0x1E;
    if (entry == 0) ch = static_cast<char>('0' + ((column - 1) / 8 + 1) % 10);
    if (column >= 2 && column <= 7) {
      ch = label[column - 2];
      attribute = 0xE1;
    }
    expected[Machine::cellOffset(25, column)] = static_cast<std::uint8_t>(ch);
    expected[Machine::cellOffset(25, column) + 1] = attribute;
  }
  // Column 80 is copied from the actual screen, which takes it out of the comparison.
  expected[Machine::cellOffset(25, 80)] = machine.charAt(25, 80);
  expected[Machine::cellOffset(25, 80) + 1] = machine.attrAt(25, 80);
  EXPECT_TRUE(stabcrit::testing::sameScreen(expected, machine.textMemory()));
  EXPECT_TRUE(machine.softKeyLineShown());
  EXPECT_EQ(machine.currentAttribute(), 0x1E);
  EXPECT_EQ(machine.borderColour(), 6);
}

TEST_F(HelpScreen, TheHelpWindowGrowsFromTheCentre) {
  // The frame counter is read before and after because a window that opened at once, without
  // growing, would look the same at the end.
  const int before = h.display->animationFrames();
  OpenHelpWindow(windows);
  EXPECT_GT(h.display->animationFrames(), before);
  // The window is still open here, so its record can be read from the top of the stack: 23 rows by
  // 79 columns from the top left corner.
  const toolbox::WindowRecord& w = windows.top();
  EXPECT_EQ(std::vector<int>({w.row, w.col, w.height, w.width, w.attr, w.frame, w.shadow}),
            std::vector<int>({1, 1, 23, 79, 0x17, 2, 2}));
}

// F1 armed as the new-function screen arms it, pressed in the middle of other screens.
class HelpFromAnywhere : public HelpScreen {
 protected:
  HelpFromAnywhere() {
    input::InitKeyCodes(keys);
    machine.setSoftKeyLabel(1, cp866("Помощь"));
    // The trap only captures the fixture; the handler itself runs later, whenever F1 arrives while
    // a screen waits for input.
    machine.enableKeyTrap(1, [this] { HelpKeyHandler(machine, windows); });
  }

  // The turns of one F1: the legend is up (where a second F1 only types its
  // label), then Esc.
  void helpTurns(Conversation& talk) {
    // The caller must already have typed the F1 that opens the legend. The F1 sent here is the
    // second one.
    talk.turn([](const Machine& m) { EXPECT_EQ(m.screenMode(), 9); }, "<F1>");
    talk.turn([](const Machine& m) { EXPECT_EQ(m.screenMode(), 9) << "a second F1 does not end the legend"; }, "<Esc>");
  }

  input::KeyConstants keys;
};

TEST_F(HelpFromAnywhere, AFieldGoesOnWithWhatWasTypedAroundTheHelp) {
  state::ProgramVariables plain;
  {
    // A run without help on a machine of its own gives the reference values. The same answers are
    // typed in both runs, so the help is the only difference between them.
    HeadlessMachine other;
    toolbox::WindowStack otherWindows(*other.machine);
    Conversation talk(other);
    talk.keys("1").keys("5").keys("<Enter>").keys("3").keys("<Enter>").keys("1").keys("<Enter>");
    interval::intervalDialogExample(*other.machine, otherWindows, keys, plain);
  }

  state::ProgramVariables variables;
  Machine::TextMemory beforeHelp{};
  Conversation talk(h);
  talk.keys("1");
  // Captured at the very wait in which F1 is pressed, so it shows the field with its first digit
  // already typed.
  talk.turn([&](const Machine& m) { beforeHelp = m.textMemory(); }, "<F1>");
  helpTurns(talk);
  talk.turn(
      [&](const Machine& m) {
        EXPECT_EQ(m.screenMode(), 0);
        EXPECT_TRUE(m.softKeyLineShown());
        // Row 25 is left out, because the help puts the soft-key line there.
        for (int row = 1; row <= 24; ++row)
          for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(m.charAt(row, column), beforeHelp[Machine::cellOffset(row, column)])
                << "(" << row << ", " << column << ")";
      },
      "5");
  // The 1 typed before the help and the 5 typed after it must join to 15, as in the reference run.
  talk.keys("<Enter>").keys("3").keys("<Enter>").keys("1").keys("<Enter>");
  interval::intervalDialogExample(machine, windows, keys, variables);

  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(variables.XminText, plain.XminText);
  EXPECT_EQ(variables.XmaxText, plain.XmaxText);
  EXPECT_EQ(variables.StepText, plain.StepText);
  EXPECT_EQ(variables.Xmin, plain.Xmin);
  EXPECT_EQ(windows.depth(), 0);
}

TEST_F(HelpFromAnywhere, TheGraphKeepsWaitingForItsEscAfterTheHelp) {
  state::ProgramVariables variables;
  variables.MenuChoice = 1;
  variables.Xmin = 0;
  variables.Step = 0.1f;
  variables.SampleCount = 20;
  for (int i = 0; i < 20; ++i) variables.SampleValues[i] = static_cast<float>(i - 10);
  search::RootTables roots;

  Conversation talk(h);
  // Two Esc keys are needed in all: the one in helpTurns closes the legend, and the last one ends
  // the graph. If the graph took the first as its own, the conversation would be left unfinished.
  talk.turn([](const Machine& m) { EXPECT_EQ(m.screenMode(), 8); }, "<F1>");
  helpTurns(talk);
  talk.turn([](const Machine& m) { EXPECT_EQ(m.screenMode(), 0) << "the help leaves text mode"; }, "<Esc>");
  ShowResults(machine, variables, roots);
  EXPECT_TRUE(talk.finished()) << "the graph's own Esc ended it, after the help";
  EXPECT_EQ(machine.screenMode(), 0);
  EXPECT_TRUE(machine.softKeyLineShown());
}

TEST_F(HelpFromAnywhere, AMenuKeepsItsBarAndTakesTheNextKeysAfterTheHelp) {
  toolbox::MenuParameters menu;
  // Item 0 is a filler, since the choices count from 1; MenuCount leaves it out.
  menu.MenuItem = {"", "ONE", "TWO", "THREE"};
  menu.MenuCount = 3;
  menu.MenuRow = 7;
  menu.MenuCol = 5;
  menu.MenuWidth = 30;
  menu.MenuAttr = toolbox::COLORATTR(14, 1);
  menu.MenuHiAttr = toolbox::COLORATTR(1, 7);
  menu.MenuFrame = 2;
  menu.MenuShadow = 2;
  menu.MenuTitle = "[ MENU ]";
  std::int16_t choice = 1;

  Machine::TextMemory beforeHelp{};
  Conversation talk(h);
  // The bar goes from item 1 to 2 before the help and from 2 to 3 after it. A menu that forgot its
  // position would end on 2 instead of 3.
  talk.keys("<Down>");
  talk.turn([&](const Machine& m) { beforeHelp = m.textMemory(); }, "<F1>");
  helpTurns(talk);
  talk.turn(
      [&](const Machine& m) {
        for (int row = 1; row <= 24; ++row)
          for (int column = 1; column <= 80; ++column) {
            // Attributes are compared too, because the bar differs from the other items in its
            // colours.
            const int offset = Machine::cellOffset(row, column);
            EXPECT_EQ(m.textMemory()[offset], beforeHelp[offset]) << "(" << row << ", " << column << ")";
            EXPECT_EQ(m.textMemory()[offset + 1], beforeHelp[offset + 1]) << "(" << row << ", " << column << ")";
          }
      },
      "<Down>");
  talk.keys("<Enter>");
  toolbox::POPMENU(machine, windows, menu, choice);
  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(windows.depth(), 1) << "the menu window stays for its caller";
}

}  // namespace
}  // namespace stabcrit::graph
