// The graphics side of the terminal display: what the terminal can do, the
// mosaic of blocks, and when pictures are sent.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/pictures/graphics_screen.h"
#include "platform/terminal/graphics_presenter.h"

namespace stabcrit::platform {
namespace {

TEST(TerminalAnswers, TheCellSizeAndDeviceAttributesAreReadFromTheAnswers) {
  // The size answer gives the height first: 6;16;8 means cells 8 wide and 16 high. Without an
  // answer the size stays 0 and the attributes stay unset, which is not the same as empty. Stray
  // bytes in front, like the x, are passed over.
  struct Case {
    std::string bytes;
    std::optional<std::string> attributes;
    int width, height;
  };
  for (const Case& c : std::vector<Case>{
           {"\x1b[6;16;8t\x1b[?62;4;22c", "62;4;22", 8, 16},
           {"\x1b[?1;2c", "1;2", 0, 0},
           {"x\x1b[6;20;10t", std::nullopt, 10, 20},
           {"", std::nullopt, 0, 0},
           {"\x1b[?64;1;2;6;9;15;18;21;22c\x1b[6;0;0t", "64;1;2;6;9;15;18;21;22", 0, 0},
           {"\x1b[?62;4", std::nullopt, 0, 0},  // cut off before its end
       }) {
    TerminalAnswers a = parseTerminalAnswers(c.bytes);
    std::ostringstream what;
    // ESC is written out as a word, so that a failure message does not send real control sequences
    // to the console.
    for (char ch : c.bytes) what << (ch == '\x1b' ? std::string("ESC") : std::string(1, ch));
    EXPECT_EQ(a.deviceAttributes, c.attributes) << what.str();
    EXPECT_EQ(a.cellWidth, c.width) << what.str();
    EXPECT_EQ(a.cellHeight, c.height) << what.str();
    // The answers count as complete once the device attributes have arrived in full. A cell size
    // alone does not end the wait, as the third case shows.
    EXPECT_EQ(answersComplete(c.bytes), c.attributes.has_value()) << what.str();
  }
}

TEST(TerminalAnswers, SixelIsTheAttribute4) {
  EXPECT_TRUE(deviceAttributesSaySixel("62;4;22"));
  EXPECT_TRUE(deviceAttributesSaySixel("4"));
  EXPECT_TRUE(deviceAttributesSaySixel("63;1;2;4"));
  EXPECT_FALSE(deviceAttributesSaySixel("64;1;2;6;9;15;18;21;22"));
  // Holds the digit 4 but not the number 4, so the list must be compared number by number and not
  // searched as text.
  EXPECT_FALSE(deviceAttributesSaySixel("14;44"));
  EXPECT_FALSE(deviceAttributesSaySixel(""));
}

TEST(GraphicsChoiceRules, TheMethodFollowsTheTerminalTheEnvironmentAndTheUser) {
  using M = GraphicsMethod;
  struct Case {
    const char* what;
    GraphicsHints hints;
    GraphicsChoice choice;
  };
  // Starts from default hints, so that each case names only what differs from a terminal about
  // which nothing is known.
  auto hints = [](auto change) {
    GraphicsHints h;
    change(h);
    return h;
  };
  // Read together, the cases give an order of precedence. A known request wins over everything;
  // inside tmux only the sixel answer counts after that; otherwise the signs of kitty come before
  // the sixel answer, and chafa's sixel hint comes last. The second value, passthrough, is true
  // only for a picture method requested inside tmux.
  const std::vector<Case> cases = {
      {"a terminal that says sixel",
       hints([](GraphicsHints& h) { h.deviceAttributes = "62;4;22"; }),
       {M::Sixel, false}},
      {"a terminal without sixel", hints([](GraphicsHints& h) { h.deviceAttributes = "62;22"; }), {M::Mosaic, false}},
      {"kitty by its TERM",
       hints([](GraphicsHints& h) {
         h.term = "xterm-kitty";
         h.deviceAttributes = "62;";
       }),
       {M::Kitty, false}},
      {"kitty by its window id", hints([](GraphicsHints& h) { h.kittyWindow = true; }), {M::Kitty, false}},
      {"ghostty",
       hints([](GraphicsHints& h) {
         h.termProgram = "ghostty";
         h.deviceAttributes = "62;22";
       }),
       {M::Kitty, false}},
      {"WezTerm answering sixel",
       hints([](GraphicsHints& h) {
         h.termProgram = "WezTerm";
         // WezTerm's name alone does not select kitty; the 4 among its attributes leads to sixel.
         h.deviceAttributes = "65;4;6";
       }),
       {M::Sixel, false}},
      {"chafa knows a kitty terminal",
       hints([](GraphicsHints& h) {
         h.chafaKnowsKitty = true;
         h.deviceAttributes = "62";
       }),
       {M::Kitty, false}},
      {"chafa's sixel hint counts only without an answer",
       hints([](GraphicsHints& h) { h.chafaKnowsSixel = true; }),
       {M::Sixel, false}},
      {"chafa's sixel hint against the terminal's answer",
       hints([](GraphicsHints& h) {
         h.chafaKnowsSixel = true;
         // An answer without 4 overrules chafa's hint, since the terminal itself knows better than
         // a table of names.
         h.deviceAttributes = "62;22";
       }),
       {M::Mosaic, false}},
      {"tmux without sixel",
       hints([](GraphicsHints& h) {
         h.insideTmux = true;
         h.deviceAttributes = "1;2";
         // Inside tmux this TERM value must not lead to kitty, even though it does so outside.
         h.term = "xterm-kitty";
       }),
       {M::Mosaic, false}},
      {"tmux with sixel of its own",
       hints([](GraphicsHints& h) {
         h.insideTmux = true;
         // Here sixel is sent without passthrough, because the 4 in the answer means it can be
         // received directly.
         h.deviceAttributes = "62;4";
       }),
       {M::Sixel, false}},
      {"the user asks for sixel in tmux",
       hints([](GraphicsHints& h) {
         h.insideTmux = true;
         h.requested = "sixel";
         // The request wins although the answer lacks 4, and passthrough is switched on to carry
         // the picture through tmux.
         h.deviceAttributes = "1;2";
       }),
       {M::Sixel, true}},
      {"the user asks for kitty in tmux",
       hints([](GraphicsHints& h) {
         h.insideTmux = true;
         h.requested = "kitty";
       }),
       {M::Kitty, true}},
      {"the user asks for the mosaic",
       hints([](GraphicsHints& h) {
         h.requested = "mosaic";
         h.deviceAttributes = "62;4";
       }),
       {M::Mosaic, false}},
      {"the user asks for kitty", hints([](GraphicsHints& h) { h.requested = "kitty"; }), {M::Kitty, false}},
      {"an unknown request is ignored",
       hints([](GraphicsHints& h) {
         h.requested = "vga";
         // The request "vga" matches no method, so the choice falls back to the answer, where the
         // 4 selects sixel.
         h.deviceAttributes = "62;4";
       }),
       {M::Sixel, false}},
      {"nothing known", GraphicsHints{}, {M::Mosaic, false}},
  };
  for (const Case& c : cases) {
    GraphicsChoice got = chooseGraphics(c.hints);
    EXPECT_EQ(int(got.method), int(c.choice.method)) << c.what;
    EXPECT_EQ(got.tmuxPassthrough, c.choice.tmuxPassthrough) << c.what;
  }
}

TEST(GraphicsChoiceRules, TmuxPassthroughDoublesEachEscape) {
  EXPECT_EQ(tmuxPassthrough("\x1bPq#1~\x1b\\"), "\x1bPtmux;\x1b\x1bPq#1~\x1b\x1b\\\x1b\\");
}

// The colours of a mosaic cell's four quarters as it looks on the terminal.
struct Quarters {
  int topLeft, topRight, bottomLeft, bottomRight;
  bool operator==(const Quarters&) const = default;
};

// Tests compare how a cell looks and not which character was chosen: an upper half in 1 over 0
// equals a lower half in 0 over 1. Any character not listed gives -1 in all quarters, matches no
// colour and so fails the test.
Quarters quartersOf(const TerminalCell& c) {
  const int f = c.foreground, b = c.background;
  switch (c.ch) {
    case U'█': return {f, f, f, f};
    case U' ': return {b, b, b, b};
    case U'▀': return {f, f, b, b};
    case U'▄': return {b, b, f, f};
    case U'▌': return {f, b, f, b};
    case U'▐': return {b, f, b, f};
    default: return {-1, -1, -1, -1};
  }
}

std::string describe(const Quarters& q) {
  std::ostringstream s;
  s << q.topLeft << " " << q.topRight << " / " << q.bottomLeft << " " << q.bottomRight;
  return s.str();
}

// Both corners belong to the rectangle, so 80 to 87 is eight pixels, one full cell wide.
void fill(GraphicsScreen& screen, int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) screen.point(x, y, colour);
}

CellGrid mosaicOf(const GraphicsScreen& screen) {
  // The cell size is left at 0 because the mosaic is made of characters and these tests read only
  // the grid.
  GraphicsPresenter presenter(GraphicsChoice{GraphicsMethod::Mosaic, false}, 0, 0);
  CellGrid grid(25, 80);
  presenter.composeCells(screen, 25, grid);
  return grid;
}

TEST(GraphicsMosaic, CellsShowTheColoursOfTheirQuarters) {
  GraphicsScreen screen;
  screen.reset(8);
  fill(screen, 80, 40, 87, 47, 14);    // text cell (6, 11) all yellow
  fill(screen, 96, 40, 103, 43, 1);    // cell (6, 13) blue on top
  fill(screen, 112, 40, 115, 47, 10);  // cell (6, 15) light green on the left
  fill(screen, 124, 40, 127, 47, 4);   // cell (6, 16) red on the right
  CellGrid grid = mosaicOf(screen);
  // Rows and columns count from 0 here and from 1 in the notes above: text cell (6, 11) is {5,
  // 10}. The case {5, 11} is an empty cell between two filled ones and shows that colours do not
  // spill over.
  struct Case {
    int row, column;
    Quarters quarters;
  };
  for (const Case& c : {Case{5, 10, {14, 14, 14, 14}}, Case{5, 12, {1, 1, 0, 0}}, Case{5, 14, {10, 0, 10, 0}},
                        Case{5, 15, {0, 4, 0, 4}}, Case{5, 11, {0, 0, 0, 0}}}) {
    Quarters got = quartersOf(grid.at(c.row, c.column));
    EXPECT_EQ(describe(got), describe(c.quarters)) << "cell " << c.row << "," << c.column;
  }
}

TEST(GraphicsMosaic, LinesOnePixelWideAreKeptAsHalfBlocks) {
  GraphicsScreen screen;
  screen.reset(8);
  screen.line(0, 25, 639, 25, 8);   // row 4 of the text grid, its upper half
  screen.line(5, 33, 5, 195, 1);    // column 1, its right half (pixels 4-7)
  screen.line(42, 60, 42, 100, 2);  // a bar in column 6, left half
  CellGrid grid = mosaicOf(screen);
  // Pixel row 25 is the second row of the cell starting at 24. It is just one of the four rows in
  // the upper half, so choosing the most frequent colour would lose the line.
  EXPECT_EQ(describe(quartersOf(grid.at(3, 40))), describe({8, 8, 0, 0}));
  // The vertical line lies in pixel column 5 of the first cell, so only the right quarters take
  // its colour, above and below alike.
  EXPECT_EQ(describe(quartersOf(grid.at(10, 0))), describe({0, 1, 0, 1}));
  EXPECT_EQ(describe(quartersOf(grid.at(9, 5))), describe({2, 0, 2, 0}));
}

TEST(GraphicsMosaic, The350LineScreenHasCellsOf14Rows) {
  GraphicsScreen screen;
  screen.reset(9);
  // 350 lines over 25 text rows make 14 each, and the fill covers pixel rows 42 to 48, the upper
  // seven of grid row 3. With cells of 8 rows it would start in grid row 5 instead.
  fill(screen, 0, 14 * 3, 7, 14 * 3 + 6, 12);  // text row 4, upper half
  CellGrid grid = mosaicOf(screen);
  EXPECT_EQ(describe(quartersOf(grid.at(3, 0))), describe({12, 12, 0, 0}));
  EXPECT_EQ(describe(quartersOf(grid.at(2, 0))), describe({0, 0, 0, 0}));
}

TEST(GraphicsPictures, ASixelPictureIsSentOnlyWhenThePixelsChanged) {
  GraphicsScreen screen;
  screen.reset(8);
  GraphicsPresenter presenter(GraphicsChoice{GraphicsMethod::Sixel, false}, 10, 20);
  std::string first = presenter.pictureUpdate(screen, 30);
  EXPECT_EQ(first.rfind("\x1bP0;1;0q\"1;1;800;500", 0), 0u) << "80 x 25 cells of 10 x 20 pixels";
  // The presenter remembers what it sent last and answers with an empty string while nothing has
  // changed.
  EXPECT_EQ(presenter.pictureUpdate(screen, 30), "");
  screen.point(10, 10, 14);
  EXPECT_NE(presenter.pictureUpdate(screen, 30), "");
  EXPECT_EQ(presenter.pictureUpdate(screen, 30), "");
  // After this call the same pixels are sent once more, as is needed when the terminal no longer
  // shows the picture.
  presenter.forgetPicture();
  EXPECT_NE(presenter.pictureUpdate(screen, 30), "");
  // A terminal of 25 rows: 24 rows of cells.
  EXPECT_EQ(presenter.pictureUpdate(screen, 25).rfind("\x1bP0;1;0q\"1;1;800;480", 0), 0u);
}

TEST(GraphicsPictures, AnUnknownCellSizeIsTakenAs8By16) {
  GraphicsScreen screen;
  screen.reset(8);
  GraphicsPresenter presenter(GraphicsChoice{GraphicsMethod::Sixel, false}, 0, 0);
  // With the assumed size, 80 * 8 = 640 and 25 * 16 = 400.
  EXPECT_EQ(presenter.pictureUpdate(screen, 40).rfind("\x1bP0;1;0q\"1;1;640;400", 0), 0u);
}

TEST(GraphicsPictures, InsideTmuxThePictureIsPassedThrough) {
  GraphicsScreen screen;
  screen.reset(8);
  GraphicsPresenter presenter(GraphicsChoice{GraphicsMethod::Sixel, true}, 8, 16);
  std::string bytes = presenter.pictureUpdate(screen, 30);
  // The ESC after "tmux;" appears twice, as the one that opens the sixel data is doubled inside
  // the wrapper.
  EXPECT_EQ(bytes.rfind("\x1bPtmux;\x1b\x1bP0;1;0q", 0), 0u);
}

TEST(GraphicsPictures, AKittyPictureKeepsTheCursorAndAsksForNoAnswer) {
  GraphicsScreen screen;
  screen.reset(8);
  GraphicsPresenter presenter(GraphicsChoice{GraphicsMethod::Kitty, false}, 8, 16);
  std::string first = presenter.pictureUpdate(screen, 30);
  EXPECT_EQ(first.rfind("\x1b_Ga=T,", 0), 0u) << first.substr(0, 60);
  // The head runs to the end of the first command and so includes payload. The searches below can
  // still match only keys, as base64 has no comma and has '=' only at its end.
  const std::string head = first.substr(0, first.find("\x1b\\"));
  EXPECT_NE(head.find("c=80,r=25"), std::string::npos) << head;
  EXPECT_NE(head.find("C=1"), std::string::npos) << head;
  EXPECT_NE(head.find("q=2"), std::string::npos) << head;
  screen.point(1, 1, 2);
  std::string second = presenter.pictureUpdate(screen, 30);
  // Kitty keeps pictures until told to delete them, so without this command the old one would stay
  // beneath the new.
  EXPECT_EQ(second.rfind("\x1b_Ga=d,d=A", 0), 0u) << "the previous picture is deleted first";
  EXPECT_EQ(presenter.erasePicture().rfind("\x1b_Ga=d,d=A", 0), 0u);
  // The first call has already taken the picture away, so there is nothing left to delete and no
  // bytes are sent.
  EXPECT_EQ(presenter.erasePicture(), "");
}

}  // namespace
}  // namespace stabcrit::platform
