// Turtle drawing: movement letters, counts, B and C, separators, the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "platform/pictures/graphics_screen.h"

namespace stabcrit::platform {
namespace {

using Pixel = std::pair<int, int>;

struct Drawing {
  std::set<Pixel> lit;  // relative to the start point
  std::set<int> colours;
  int endX = 0, endY = 0;  // cursor, relative to the start point
};

// Runs `commands` on a new screen and returns what is lit, shifted so that (x, y) becomes (0, 0).
// The whole screen is scanned, so a stray pixel far from the figure shows up as well. Pixels
// beyond the edges cannot be seen this way, although endX and endY still follow the cursor there.
Drawing drawFrom(int x, int y, const std::string& commands, int mode = 9) {
  GraphicsScreen screen;
  screen.reset(mode);
  // Puts the cursor at the start in colour 0, so the start pixel counts as lit only if the
  // commands draw it themselves.
  screen.point(x, y, 0);
  screen.draw(commands);
  Drawing d;
  for (int py = 0; py < screen.height(); ++py) {
    for (int px = 0; px < screen.width(); ++px) {
      if (screen.pixel(px, py) == 0) continue;
      d.lit.insert({px - x, py - y});
      d.colours.insert(screen.pixel(px, py));
    }
  }
  d.endX = screen.cursorX() - x;
  d.endY = screen.cursorY() - y;
  return d;
}

TEST(TurtleDrawing, BlankMoveThenStrokeUpwardsDrawsOnlyTheStrokeInYellow) {
  Drawing d = drawFrom(100, 100, "c14 br5 u15");
  std::set<Pixel> stroke;
  for (int dy = -15; dy <= 0; ++dy) stroke.insert({5, dy});
  EXPECT_EQ(d.lit, stroke);
  EXPECT_EQ(d.colours, std::set<int>{14});
  EXPECT_EQ(d.endX, 5);
  EXPECT_EQ(d.endY, -15);
}

TEST(TurtleDrawing, EveryMovementLetterMovesItsWayByItsCount) {
  struct Case {
    const char* command;
    int dx, dy;
  };
  for (Case c : {Case{"u4", 0, -4}, Case{"d4", 0, 4}, Case{"l4", -4, 0}, Case{"r4", 4, 0}, Case{"e4", 4, -4},
                 Case{"f4", 4, 4}, Case{"g4", -4, 4}, Case{"h4", -4, -4}, Case{"u", 0, -1}, Case{"R12", 12, 0}}) {
    Drawing d = drawFrom(300, 150, c.command);
    EXPECT_EQ(d.endX, c.dx) << c.command;
    EXPECT_EQ(d.endY, c.dy) << c.command;
    // A diagonal moves along both axes in one step, so the longer side is the number of steps: e4
    // ends at (4, -4) after 4 steps and lights 5 pixels. A letter without a number counts as 1.
    int count = std::max(std::abs(c.dx), std::abs(c.dy));
    EXPECT_EQ(static_cast<int>(d.lit.size()), count + 1) << c.command << ": start and end pixels included";
    EXPECT_TRUE(d.lit.count({0, 0}) && d.lit.count({c.dx, c.dy})) << c.command;
  }
}

TEST(TurtleDrawing, TheGlyphsOfTheHelpScreenHaveTheirStatedExtents) {
  struct Case {
    const char* name;
    const char* commands;
    int minX, maxX, minY, maxY;
  };
  // The extents follow from tracing the letters. Eta climbs to (0, -11), passes (8, -9) on the
  // shoulder, drops to (6, 5) and ends f2 r2 e2 at (12, 5) after touching y = 7: x runs from 0 to
  // 12, y from -11 to 7.
  for (Case c : {Case{"eta", "c14 u11 d2 e2 r4 f2 d4 g1 d1 g1 d7 f2 r2 e2", 0, 12, -11, 7},
                 Case{"phi", "c14 br5 u15 e2 r3 f2 d4 g3 l7 h2 u4 e2", 0, 12, -17, 0},
                 Case{"nu", "c14 br7 u3 l1 u3 l1 u3 l2 u2 l2 u2 br8 bu3 d2 r1 d2 r1 d4 g1 d2 g1", 1, 11, -16, 0}}) {
    Drawing d = drawFrom(95, 105, c.commands);
    ASSERT_FALSE(d.lit.empty()) << c.name;
    // These lie outside the range of the glyphs, so the first lit pixel replaces all four.
    int minX = 99, maxX = -99, minY = 99, maxY = -99;
    for (auto [x, y] : d.lit) {
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, c.minX) << c.name;
    EXPECT_EQ(maxX, c.maxX) << c.name;
    EXPECT_EQ(minY, c.minY) << c.name;
    EXPECT_EQ(maxY, c.maxY) << c.name;
    EXPECT_EQ(d.colours, std::set<int>{14}) << c.name;
  }
}

TEST(TurtleDrawing, LettersOfEitherCaseAndAnySeparatorsDrawTheSame) {
  Drawing plain = drawFrom(200, 100, "c14 u3 r2 f2");
  for (const char* text : {"C14U3R2F2", "c14;u3,r2 ; f2", "  C14 , U3;R2F2  ", "c 14 u 3 r 2 f 2"}) {
    Drawing d = drawFrom(200, 100, text);
    EXPECT_EQ(d.lit, plain.lit) << text;
    EXPECT_EQ(d.colours, plain.colours) << text;
    EXPECT_EQ(std::make_pair(d.endX, d.endY), std::make_pair(plain.endX, plain.endY)) << text;
  }
}

TEST(TurtleDrawing, UnknownLettersAreSkippedWithTheirNumbersAndNothingFails) {
  Drawing plain = drawFrom(200, 100, "c14 u3 r2");
  // The number must go with its unknown letter, and s4 and a1 neither scale nor turn what follows.
  for (const char* text : {"c14 x9 u3 q r2", "c14 u3 s4 r2 a1", "c14 u3 r2 z", "c14 u3 r2 %&!"}) {
    Drawing d = drawFrom(200, 100, text);
    EXPECT_EQ(d.lit, plain.lit) << text;
    EXPECT_EQ(std::make_pair(d.endX, d.endY), std::make_pair(plain.endX, plain.endY)) << text;
  }
  EXPECT_TRUE(drawFrom(200, 100, "").lit.empty());
  EXPECT_TRUE(drawFrom(200, 100, "b").lit.empty());
  EXPECT_TRUE(drawFrom(200, 100, "c").lit.empty());
}

TEST(TurtleDrawing, BlankMovesOnlyTheNextMovement) {
  Drawing d = drawFrom(200, 100, "c3 br2 r2");
  EXPECT_EQ(d.lit, (std::set<Pixel>{{2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(d.endX, 4);
}

TEST(TurtleDrawing, TheDrawingColourIsTakenModulo16AndKeptForLaterTexts) {
  GraphicsScreen screen;
  screen.reset(8);
  screen.point(10, 10, 0);
  // 26 mod 16 is 10, and the second text draws in it without naming a colour. Later 40 mod 16
  // gives 8.
  screen.draw("c26");
  screen.draw("r3");
  EXPECT_EQ(screen.pixel(13, 10), 10);
  EXPECT_EQ(screen.drawColour(), 10);
  screen.draw("c40 d2");
  EXPECT_EQ(screen.pixel(13, 12), 8);
}

TEST(TurtleDrawing, StartsFromTheCentreOfANewScreenAndIsClippedAtItsEdges) {
  GraphicsScreen screen;
  screen.reset(8);
  screen.draw("c1 bl310 l50");  // from x = 10 to x = -40
  EXPECT_EQ(screen.cursorX(), -40);
  EXPECT_EQ(screen.cursorY(), 100);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(screen.pixel(x, 100), 1) << x;
  EXPECT_EQ(screen.pixel(11, 100), 0);
  // The cursor was left at -40, not held at the edge, so 60 steps end at x = 20. A cursor clamped
  // to 0 would light pixels up to 60.
  screen.draw("r60");  // comes back onto the screen from outside
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(screen.pixel(x, 100), 1) << x;
  EXPECT_EQ(screen.pixel(21, 100), 0);
}

}  // namespace
}  // namespace stabcrit::platform
