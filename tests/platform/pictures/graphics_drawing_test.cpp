// Points, lines and boxes on the graphics screens: colours, rounding,
// clipping and the graphics cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "platform/pictures/graphics_screen.h"

namespace stabcrit::platform {
namespace {

using Pixel = std::pair<int, int>;

// Scans the whole screen, so comparing the result with an expected set reveals stray pixels of the
// colour as well as missing ones.
std::set<Pixel> pixelsOfColour(const GraphicsScreen& screen, int colour) {
  std::set<Pixel> found;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (screen.pixel(x, y) == colour) found.insert({x, y});
    }
  }
  return found;
}

// Counts pixels of any colour but 0, which catches drawing in a colour that pixelsOfColour was not
// asked about.
int litPixelCount(const GraphicsScreen& screen) {
  int count = 0;
  for (std::uint8_t p : screen.pixels()) count += p != 0;
  return count;
}

GraphicsScreen screenInMode(int mode) {
  GraphicsScreen screen;
  screen.reset(mode);
  return screen;
}

TEST(GraphicsScreen, ModesHaveTheirSizesAndStartClearWithTheCursorAtTheCentre) {
  GraphicsScreen low = screenInMode(8);
  EXPECT_EQ(low.width(), 640);
  EXPECT_EQ(low.height(), 200);
  // Both modes come to 25 text rows: 200 / 8 here and 350 / 14 in mode 9.
  EXPECT_EQ(low.cellHeight(), 8);
  EXPECT_EQ(low.cursorX(), 320);
  EXPECT_EQ(low.cursorY(), 100);
  GraphicsScreen high = screenInMode(9);
  EXPECT_EQ(high.height(), 350);
  EXPECT_EQ(high.cellHeight(), 14);
  EXPECT_EQ(high.pixels().size(), 640u * 350u);
  EXPECT_EQ(high.cursorX(), 320);
  EXPECT_EQ(high.cursorY(), 175);
  EXPECT_EQ(litPixelCount(high), 0);
}

TEST(GraphicsScreen, PaletteStartsWithTheEgaDefaultValuesAndAModeSwitchRestoresThem) {
  GraphicsScreen screen = screenInMode(9);
  const std::array<std::uint8_t, 16> expected = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(screen.palette(), expected);
  // A changed entry is needed to tell the two operations apart: clear leaves the 1 in place, reset
  // brings back the 0.
  screen.setPaletteEntry(0, 1);
  EXPECT_EQ(screen.palette()[0], 1);
  screen.clear();
  EXPECT_EQ(screen.palette()[0], 1) << "clearing keeps the palette";
  screen.reset(8);
  EXPECT_EQ(screen.palette(), expected);
}

TEST(GraphicsScreen, ColoursAreTakenModulo16) {
  struct Case {
    int colour;
    int shown;
  };
  // The reduction also holds below zero: 40 gives 8, 26 gives 10, and -1 gives 15, where the C++ %
  // operator would give -1.
  for (Case c : {Case{40, 8}, Case{26, 10}, Case{15, 15}, Case{16, 0}, Case{14, 14}, Case{-1, 15}}) {
    GraphicsScreen screen = screenInMode(8);
    screen.point(10, 10, c.colour);
    screen.line(20, 20, 30, 20, c.colour);
    screen.box(40, 40, 50, 50, c.colour);
    EXPECT_EQ(screen.pixel(10, 10), c.shown) << "point in colour " << c.colour;
    EXPECT_EQ(screen.pixel(25, 20), c.shown) << "line in colour " << c.colour;
    EXPECT_EQ(screen.pixel(50, 45), c.shown) << "box in colour " << c.colour;
  }
}

TEST(GraphicsScreen, CoordinatesAreRoundedToTheNearestPixelAndHalvesToTheEvenOne) {
  struct Case {
    double x, y;
    int px, py;
  };
  // Halves go to the even neighbour in both directions: 2.5 and 1.5 both become 2, 100.5 becomes
  // 100 and 101.5 becomes 102. -0.5 becomes 0 and so still lands on the screen.
  for (Case c : {Case{2.5, 3.5, 2, 4}, Case{1.5, 0.5, 2, 0}, Case{10.49, 10.51, 10, 11}, Case{-0.5, 7.0, 0, 7},
                 Case{5.999, 100.5, 6, 100}, Case{101.5, 0.4999, 102, 0}}) {
    GraphicsScreen screen = screenInMode(8);
    screen.point(c.x, c.y, 15);
    EXPECT_EQ(screen.cursorX(), c.px) << "x " << c.x;
    EXPECT_EQ(screen.cursorY(), c.py) << "y " << c.y;
    EXPECT_EQ(pixelsOfColour(screen, 15), (std::set<Pixel>{{c.px, c.py}})) << c.x << ", " << c.y;
  }
}

TEST(GraphicsScreen, APointOutsideTheScreenIsNotDrawnButBecomesTheCursor) {
  GraphicsScreen screen = screenInMode(8);
  // Points just past the left, right and bottom edges, one a little above the top and one far out.
  // The cursor keeps such positions unclipped.
  for (auto [x, y] : {Pixel{-1, 5}, Pixel{640, 5}, Pixel{5, 200}, Pixel{5, -3}, Pixel{1000000, -1000000}}) {
    screen.point(x, y, 15);
    EXPECT_EQ(screen.cursorX(), x);
    EXPECT_EQ(screen.cursorY(), y);
  }
  EXPECT_EQ(litPixelCount(screen), 0);
  // The last column and row still belong to the screen, one step inside the 640 and 200 refused
  // above.
  screen.point(639, 199, 3);
  EXPECT_EQ(screen.pixel(639, 199), 3);
}

TEST(GraphicsScreen, ALineIncludesBothEndPointsInEitherDirection) {
  for (bool reversed : {false, true}) {
    GraphicsScreen screen = screenInMode(8);
    if (reversed) screen.line(5, 195, 5, 33, 1);
    else screen.line(5, 33, 5, 195, 1);
    std::set<Pixel> expected;
    for (int y = 33; y <= 195; ++y) expected.insert({5, y});
    EXPECT_EQ(pixelsOfColour(screen, 1), expected) << (reversed ? "upwards" : "downwards");
    // The cursor follows the second point given, not the lower or the larger one.
    EXPECT_EQ(screen.cursorY(), reversed ? 33 : 195);
  }
}

TEST(GraphicsScreen, ASlopedLineHasOnePixelPerStepAlongItsLongerAxisNextToTheTrueLine) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Covers a flat line, a steep one running left, a long flat one running left, and an exact
  // diagonal, where both axes are equal and x counts as the longer.
  for (Case c : {Case{0, 0, 9, 3}, Case{10, 50, 3, 80}, Case{600, 10, 20, 190}, Case{7, 7, 17, 17}}) {
    GraphicsScreen screen = screenInMode(8);
    screen.line(c.x1, c.y1, c.x2, c.y2, 2);
    std::set<Pixel> drawn = pixelsOfColour(screen, 2);
    bool xMajor = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
    int steps = xMajor ? std::abs(c.x2 - c.x1) : std::abs(c.y2 - c.y1);
    // Nine columns of travel from 0,0 to 9,3 make ten pixels. A gap or a doubled pixel in a step
    // would change the count.
    EXPECT_EQ(static_cast<int>(drawn.size()), steps + 1) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_TRUE(drawn.count({c.x1, c.y1}) && drawn.count({c.x2, c.y2}));
    for (auto [x, y] : drawn) {
      // t is the share of the longer axis covered so far. On the line from 0,0 to 9,3 the pixel at
      // x = 6 has t = 6 / 9 and an ideal y of 2; rounding to the nearest pixel may miss the ideal
      // by half a pixel at most.
      double t = xMajor ? double(x - c.x1) / (c.x2 - c.x1) : double(y - c.y1) / (c.y2 - c.y1);
      double ideal = xMajor ? c.y1 + t * (c.y2 - c.y1) : c.x1 + t * (c.x2 - c.x1);
      EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << "pixel " << x << "," << y;
    }
  }
}

TEST(GraphicsScreen, PartsOfALineOutsideTheScreenAreClippedAndItsEndBecomesTheCursor) {
  GraphicsScreen screen = screenInMode(8);
  screen.line(-100, 50, 700, 50, 4);
  std::set<Pixel> expected;
  for (int x = 0; x < 640; ++x) expected.insert({x, 50});
  EXPECT_EQ(pixelsOfColour(screen, 4), expected);
  EXPECT_EQ(screen.cursorX(), 700);
  EXPECT_EQ(screen.cursorY(), 50);
}

TEST(GraphicsScreen, AClippedSlopedLineDrawsTheSamePixelsAsThePartOfItOnTheScreen) {
  // The same line drawn from two off-screen ends and from two points on it
  // inside the screen must agree wherever both draw.
  GraphicsScreen clipped = screenInMode(8);
  // The formula gives y = 0 at x = 0 and y = 200 at x = 640, the ends of the second line.
  // Restarting a clipped line from a rounded point at the screen edge could shift some of its
  // steps by a pixel.
  clipped.line(-320, -100, 960, 300, 5);  // y = (x + 320) * 400 / 1280 - 100
  GraphicsScreen inside = screenInMode(8);
  inside.line(0, 0, 640, 200, 5);
  std::set<Pixel> a = pixelsOfColour(clipped, 5);
  std::set<Pixel> b = pixelsOfColour(inside, 5);
  EXPECT_EQ(a, b);
  // 639 * 200 / 640 is about 199.7 and rounds to 200, while column 638 gives 199.4 and stays on
  // row 199.
  EXPECT_EQ(a.size(), 639u) << "the pixel of column 639 falls on row 200, below the screen";
}

TEST(GraphicsScreen, LinesEntirelyOffTheScreenOrVeryFarOutDrawNothingOrOnlyTheirVisiblePart) {
  GraphicsScreen screen = screenInMode(8);
  // Both lines cross the rows of the screen but stay wholly to its left or right.
  screen.line(-50, -50, -10, 300, 7);
  screen.line(700, 0, 900, 150, 7);
  EXPECT_EQ(litPixelCount(screen), 0);
  // 1e12 does not fit a 32-bit int, and walking there pixel by pixel would take far too long, yet
  // the visible 640 pixels must all appear.
  screen.line(0, 100, 1e12, 100, 7);
  EXPECT_EQ(pixelsOfColour(screen, 7).size(), 640u);
  screen.line(320, -1e15, 320, 1e15, 9);
  EXPECT_EQ(pixelsOfColour(screen, 9).size(), 200u);
}

TEST(GraphicsScreen, ABoxIsTheOutlineOfItsCornersWhicheverOrderTheyCome) {
  for (bool swapped : {false, true}) {
    GraphicsScreen screen = screenInMode(8);
    if (swapped) screen.box(639, 199, 1, 25, 40);
    else screen.box(1, 25, 639, 199, 40);
    // Colour 40 shows as 8. The set counts each corner once although two sides insert it: 2 * 639
    // + 2 * 175 - 4 = 1624 pixels. The total of lit pixels then rules out anything drawn in
    // another colour, such as a filled inside.
    std::set<Pixel> expected;
    for (int x = 1; x <= 639; ++x) expected.insert({x, 25}), expected.insert({x, 199});
    for (int y = 25; y <= 199; ++y) expected.insert({1, y}), expected.insert({639, y});
    EXPECT_EQ(pixelsOfColour(screen, 8), expected);
    EXPECT_EQ(litPixelCount(screen), static_cast<int>(expected.size()));
    EXPECT_EQ(screen.cursorX(), swapped ? 1 : 639);
    EXPECT_EQ(screen.cursorY(), swapped ? 25 : 199);
  }
}

TEST(GraphicsScreen, ClearingBlanksPixelsAndTextAndSendsTheCursorToTheCentre) {
  GraphicsScreen screen = screenInMode(9);
  screen.line(0, 0, 639, 349, 12);
  // The text cell has a printed flag of its own, so blank pixels alone would not prove that the
  // character is forgotten.
  screen.putChar(3, 4, 'A', 14, nullptr);
  screen.clear();
  EXPECT_EQ(litPixelCount(screen), 0);
  EXPECT_FALSE(screen.textCell(3, 4).printed);
  EXPECT_EQ(screen.cursorX(), 320);
  EXPECT_EQ(screen.cursorY(), 175);
}

}  // namespace
}  // namespace stabcrit::platform
