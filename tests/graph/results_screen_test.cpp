/*
 * Checks the results graph by running ShowResults on a headless machine and reading back its
 * pixels and text grid. The fixture loads samples, captures the screen at the first wait for a key
 * and then types the keys that end it. The tests cover frame and axes, bar scaling, the labels at
 * sign changes, the fixed texts, the keys and the edge cases of the sample table. The program is
 * back in text mode after the return, so the graph has to be judged from the captured copy.
 */
#include "graph/results_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/headless_machine.h"

namespace stabcrit::graph {
namespace {

using platform::GraphicsScreen;
using platform::Machine;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

constexpr int Black = 0, Blue = 1, Green = 2, Red = 4, DarkGrey = 8, LightGreen = 10;

// The characters printed on the graphics screen's text grid.
std::string gridText(const GraphicsScreen& screen, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(screen.textCell(row, c).ch);
  return text;
}

::testing::AssertionResult gridColourIs(const GraphicsScreen& screen, int row, int column, int count, int colour) {
  for (int c = column; c < column + count; ++c) {
    const auto& cell = screen.textCell(row, c);
    // Printed blanks count as well, so a label's leading blank must have the label's colour too.
    if (!cell.printed || cell.colour != colour) {
      return ::testing::AssertionFailure() << "(" << row << ", " << c << ") printed " << cell.printed << " in colour "
                                           << int(cell.colour) << ", expected colour " << colour;
    }
  }
  return ::testing::AssertionSuccess();
}

bool rowPrinted(const GraphicsScreen& screen, int row) {
  for (int c = 1; c <= GraphicsScreen::Columns; ++c) {
    if (screen.textCell(row, c).printed) return true;
  }
  return false;
}

// The green run through the axis row in pixel column x, as its top and
// bottom rows; nothing when the axis pixel there is not green. The labels are
// green too, so only the run that touches the axis counts as a bar.
std::optional<std::pair<int, int>> barAt(const GraphicsScreen& screen, int x) {
  constexpr int Axis = 100;
  if (screen.pixel(x, Axis) != Green) return std::nullopt;
  // Grows from the axis in both directions and stops at the screen edge or at the first pixel that
  // is not green. A bar of height 35 above the axis gives 65 and 100; a zero sample gives 100
  // twice.
  int top = Axis, bottom = Axis;
  while (top > 0 && screen.pixel(x, top - 1) == Green) --top;
  while (bottom < screen.height() - 1 && screen.pixel(x, bottom + 1) == Green) ++bottom;
  return std::pair{top, bottom};
}

class ResultsScreen : public ::testing::Test {
 protected:
  void setSamples(const std::vector<float>& samples) {
    // Writes only the samples given. Entries beyond them keep their old values, and SampleCount
    // alone says how many are valid.
    for (std::size_t i = 0; i < samples.size(); ++i) variables.SampleValues[i] = samples[i];
    variables.SampleCount = static_cast<std::int16_t>(samples.size());
  }

  // Shows the results; the screen is captured when the program first waits for
  // a key, then `keys` are typed (Esc unless told).
  void show(const char* keys = "<Esc>") {
    pc.display->setWaitHandler([this, keys](const Machine& m) {
      // The handler runs at every wait, but only the first one captures the screen and feeds the
      // keys. A second show() in one test therefore needs shown.reset() first, or its Esc would
      // never be typed.
      if (shown) return;
      shown = m.graphics();
      modeWhileShown = m.screenMode();
      pc.display->feedScript(keys);
    });
    scales = ShowResults(*pc.machine, variables, roots);
  }

  HeadlessMachine pc;
  state::ProgramVariables variables;
  search::RootTables roots;
  std::optional<GraphicsScreen> shown;
  int modeWhileShown = -1;
  ResultsScales scales;
};

TEST_F(ResultsScreen, DrawsTheFrameAndBothAxesOnThe640By200Screen) {
  // Bars start at column 6, so these samples leave the probed pixels of frame and axes uncovered.
  setSamples({10, 20, 30});
  show();
  ASSERT_TRUE(shown);
  const GraphicsScreen& g = *shown;
  EXPECT_EQ(modeWhileShown, 8);
  EXPECT_EQ(g.height(), 200);
  for (auto [x, y] : {std::pair{1, 25}, {639, 25}, {1, 199}, {639, 199}, {320, 25}, {320, 199}, {1, 120}, {639, 60}}) {
    EXPECT_EQ(g.pixel(x, y), DarkGrey) << "frame at " << x << ", " << y;
  }
  // The neighbours just inside and outside the line are black, which shows the frame to be one
  // pixel thick at this corner.
  EXPECT_EQ(g.pixel(2, 26), Black);
  EXPECT_EQ(g.pixel(0, 25), Black);
  for (int y : {33, 60, 150, 195}) EXPECT_EQ(g.pixel(5, y), Blue) << "vertical axis at y " << y;
  // With the pixels at 33 and 195 this fixes both ends of the vertical axis; the horizontal one is
  // held to end at 635 in the same way.
  EXPECT_EQ(g.pixel(5, 32), Black);
  EXPECT_EQ(g.pixel(5, 196), Black);
  for (int x : {5, 100, 500, 635}) EXPECT_EQ(g.pixel(x, 100), Blue) << "horizontal axis at x " << x;
  EXPECT_EQ(g.pixel(636, 100), Black);
}

// The expected numbers follow from 70 pixels of height and 620 of width. For 10, 20, 30 the scale
// is 70 / (10 + 30) = 1.75, so 20 rises 35 pixels to row 65. The bars are 620 / 3 = 206.67 apart
// from column 6, which rounds to 213 and 419.
struct BarCase {
  const char* name;
  std::vector<float> samples;
  float topValue, bottomValue, yScale;
  std::vector<int> columns;    // pixel column of each bar
  std::vector<int> ends;       // pixel row where each bar ends (the axis is row 100)
  std::vector<float> clipped;  // SampleValues afterwards
};

class ResultsScreenBars : public ResultsScreen, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ResultsScreenBars, ScalesAndPlacesEveryBar) {
  const BarCase& c = GetParam();
  setSamples(c.samples);
  show();
  ASSERT_TRUE(shown);
  EXPECT_EQ(scales.extents.TopValue, c.topValue) << c.name;
  EXPECT_EQ(scales.extents.BottomValue, c.bottomValue) << c.name;
  EXPECT_FLOAT_EQ(scales.scales.YScale, c.yScale) << c.name;
  EXPECT_FLOAT_EQ(scales.scales.XScale, 620.0f / c.samples.size()) << c.name;
  for (std::size_t i = 0; i < c.columns.size(); ++i) {
    const int x = c.columns[i];
    // barAt returns top and bottom, so the end is ordered against the axis: a positive sample runs
    // from its end to 100, a negative one from 100 to its end.
    EXPECT_EQ(barAt(*shown, x), std::pair(std::min(c.ends[i], 100), std::max(c.ends[i], 100)))
        << c.name << ", bar " << i;
    // Neither neighbour may be green on the axis row, so every bar is exactly one pixel wide.
    EXPECT_EQ(barAt(*shown, x - 1), std::nullopt) << c.name << ", left of bar " << i;
    EXPECT_EQ(barAt(*shown, x + 1), std::nullopt) << c.name << ", right of bar " << i;
  }
  for (std::size_t i = 0; i < c.clipped.size(); ++i) {
    // Clipping to 40 either way changes the sample table itself and not just the drawing, so -100
    // reads as -40 afterwards.
    EXPECT_EQ(variables.SampleValues[i], c.clipped[i]) << c.name << ", sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultsScreenBars,
    ::testing::Values(
        // Only positive values, yet |s(0)| / (|s(0)| + TopValue) of the 70 pixels is kept below the axis.
        BarCase{"positive", {10, 20, 30}, 30, 10, 1.75f, {6, 213, 419}, {82, 65, 48}, {10, 20, 30}},
        BarCase{"negative hangs below", {5, -10, 10}, 10, -10, 3.5f, {6, 213, 419}, {82, 135, 65}, {5, -10, 10}},
        BarCase{"clipped to 40", {1E10f, -100, 20}, 40, 40, 0.875f, {6, 213, 419}, {65, 135, 82}, {40, -40, 20}},
        BarCase{"four samples", {-1, 2, 0, 4}, 4, 1, 14, {6, 161, 316, 471}, {114, 72, 100, 44}, {-1, 2, 0, 4}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "clipped to 40" becomes
      // clipped_to_40.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(ResultsScreen, LabelsOneSignChangeInRedUnderTheGraph) {
  std::vector<float> samples(100);
  // The sign changes between samples 40 and 41. With Xmin 1 and step 0.01 these lie at 1.400 and
  // 1.410, the two numbers printed one above the other.
  for (int i = 0; i < 100; ++i) samples[i] = i <= 40 ? 1.0f : -1.0f;
  setSamples(samples);
  variables.Xmin = 1;
  variables.Step = 0.01f;
  show();
  ASSERT_TRUE(shown);
  ASSERT_EQ(roots.RootCount, 1);
  // Column round(41 * 6.2 / 8) - 1 = 31.
  EXPECT_EQ(gridText(*shown, 18, 31, 6), " 1.400");
  EXPECT_EQ(gridText(*shown, 19, 31, 6), " 1.410");
  EXPECT_TRUE(gridColourIs(*shown, 18, 31, 6, Red));
  EXPECT_TRUE(gridColourIs(*shown, 19, 31, 6, Red));
  // The label is six characters wide, columns 31 to 36, so the cells on either side must be
  // untouched.
  EXPECT_FALSE(shown->textCell(18, 30).printed);
  EXPECT_FALSE(shown->textCell(18, 37).printed);
  EXPECT_FALSE(rowPrinted(*shown, 16));
  EXPECT_FALSE(rowPrinted(*shown, 17));
}

TEST_F(ResultsScreen, AlternatesTheLabelRowsAndShowsOnlyTheFirstInRed) {
  std::vector<float> samples(100);
  // The signs change at samples 30, 50 and 80. At 6.2 pixels per sample and 8 per character, the
  // same rounding as for a single label gives the columns 22, 38 and 61.
  for (int i = 0; i < 100; ++i) samples[i] = i < 30 ? 1.0f : i < 50 ? -1.0f : i < 80 ? 1.0f : -1.0f;
  setSamples(samples);
  variables.Xmin = 0;
  variables.Step = 0.1f;
  show();
  ASSERT_TRUE(shown);
  ASSERT_EQ(roots.RootCount, 3);
  struct Label {
    int row, column, colour;
    const char *low, *high;
  };
  // The first and third labels share rows 18 and 19, and the second goes to rows 16 and 17, which
  // keeps close neighbours from overwriting each other.
  for (const Label& l : {Label{18, 22, Red, " 2.900", " 3.000"}, Label{16, 38, Green, " 4.900", " 5.000"},
                         Label{18, 61, Green, " 7.900", " 8.000"}}) {
    EXPECT_EQ(gridText(*shown, l.row, l.column, 6), l.low) << "row " << l.row << ", column " << l.column;
    EXPECT_EQ(gridText(*shown, l.row + 1, l.column, 6), l.high) << "row " << l.row + 1 << ", column " << l.column;
    EXPECT_TRUE(gridColourIs(*shown, l.row, l.column, 6, l.colour));
    EXPECT_TRUE(gridColourIs(*shown, l.row + 1, l.column, 6, l.colour));
  }
}

TEST_F(ResultsScreen, KeepsLabelsInsideTheScreenAtBothEnds) {
  // With 5000 samples the bars are only 0.124 pixels apart, which pushes the computed column below
  // 1; the label must then start in column 1.
  std::vector<float> samples(5000, -1.0f);
  samples[0] = 1;  // a bracket at sample 1, column round(1 * 0.124 / 8) - 1 = -1
  setSamples(samples);
  variables.Xmin = 0;
  variables.Step = 0.01f;
  show();
  ASSERT_TRUE(shown);
  EXPECT_EQ(gridText(*shown, 18, 1, 6), " 0.000");
  EXPECT_EQ(gridText(*shown, 19, 1, 6), " 0.010");

  std::vector<float> late(100, 1.0f);
  late[99] = -1;  // column round(99 * 6.2 / 8) - 1 = 76 would run past column 80
  setSamples(late);
  // Without this the wait handler would return at once, neither capturing the second screen nor
  // typing its Esc.
  shown.reset();
  show();
  ASSERT_TRUE(shown);
  // Six characters from column 75 end exactly at column 80, the last on the grid.
  EXPECT_EQ(gridText(*shown, 18, 75, 6), " 0.980");
  EXPECT_EQ(gridText(*shown, 19, 75, 6), " 0.990");
}

TEST_F(ResultsScreen, ShowsTheHintAndTheExitLineEvenWithoutSignChange) {
  setSamples({3, 2, 1});
  show();
  ASSERT_TRUE(shown);
  EXPECT_EQ(roots.RootCount, 0);
  // Covers both pairs of label rows, 16 to 19, and one row on either side.
  for (int row = 15; row <= 20; ++row) EXPECT_FALSE(rowPrinted(*shown, row)) << "row " << row;
  const std::string first = cp866(" Для уточнения значения корня введите в качестве Xmin и");
  const std::string second = cp866(" Xmax значения напечатанные под корнем и уменьшите шаг");
  const std::string exit = cp866("[ Выход - Esc ]");
  EXPECT_EQ(gridText(*shown, 21, 5, int(first.size())), first);
  EXPECT_EQ(gridText(*shown, 22, 5, int(second.size())), second);
  EXPECT_EQ(gridText(*shown, 24, 10, int(exit.size())), exit);
  EXPECT_TRUE(gridColourIs(*shown, 21, 5, int(first.size()), LightGreen));
  EXPECT_TRUE(gridColourIs(*shown, 22, 5, int(second.size()), LightGreen));
  EXPECT_TRUE(gridColourIs(*shown, 24, 10, int(exit.size()), DarkGrey));
  EXPECT_FALSE(shown->textCell(21, 4).printed);
  EXPECT_FALSE(shown->textCell(24, 9).printed);
}

TEST_F(ResultsScreen, ShowsTheFunctionTextInBlueForTheOwnFunctionOnly) {
  setSamples({1, -1});
  variables.FunctionText = "F1(X)-2";
  variables.MenuChoice = 6;
  show();
  ASSERT_TRUE(shown);
  EXPECT_EQ(gridText(*shown, 2, 1, 7), "F1(X)-2");
  EXPECT_TRUE(gridColourIs(*shown, 2, 1, 7, Blue));
  EXPECT_FALSE(shown->textCell(2, 8).printed);

  // FunctionText still holds the formula here, so it is the menu choice alone that keeps row 2
  // empty.
  for (int item : {1, 3, 5}) {
    variables.MenuChoice = static_cast<std::int16_t>(item);
    shown.reset();
    show();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(rowPrinted(*shown, 2)) << "item " << item;
  }
}

TEST_F(ResultsScreen, IgnoresEveryKeyButEscAndReturnsInTextMode) {
  setSamples({1, -2, 3});
  std::optional<GraphicsScreen> later;
  int waits = 0;
  // Replaces the handler that show() would install, because two waits are needed. The second comes
  // only after all the keys of the first were taken without ending the screen.
  pc.display->setWaitHandler([&](const Machine& m) {
    ++waits;
    if (waits == 1) {
      shown = m.graphics();
      pc.display->feedScript("a <Up> <Enter> <F2> <Space>");
    } else if (waits == 2) {
      later = m.graphics();
      pc.display->feedScript("<Esc>");
    }
  });
  ShowResults(*pc.machine, variables, roots);
  ASSERT_TRUE(shown && later);
  EXPECT_EQ(waits, 2) << "Esc ends the screen; nothing else did";
  EXPECT_TRUE(shown->pixels() == later->pixels());
  // The text grid is compared besides the pixels, since it also records which characters were
  // printed.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(gridText(*shown, row, 1, 80), gridText(*later, row, 1, 80)) << "row " << row;
  }
  EXPECT_EQ(pc.machine->screenMode(), 0);
  EXPECT_EQ(pc.rowText(1), std::string(80, ' '));
}

TEST_F(ResultsScreen, DrawsFrameAxesAndTextsWithoutBarsWhenThereAreNoSamples) {
  // Planted before setSamples, which writes nothing for an empty list, so the value stays in the
  // table while the count is 0.
  variables.SampleValues[0] = 5;  // left over from an earlier search; not a sample now
  setSamples({});
  show();
  ASSERT_TRUE(shown);
  EXPECT_EQ(roots.RootCount, 0);
  EXPECT_EQ(shown->pixel(1, 25), DarkGrey);
  EXPECT_EQ(shown->pixel(5, 100), Blue);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(barAt(*shown, x), std::nullopt) << "column " << x;
  EXPECT_TRUE(rowPrinted(*shown, 21));
  EXPECT_TRUE(rowPrinted(*shown, 24));
}

TEST_F(ResultsScreen, DrawsNoBarsWhenEverySampleIsZero) {
  setSamples({0, 0, 0, 0});
  show();
  ASSERT_TRUE(shown);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(barAt(*shown, x), std::nullopt) << "column " << x;
  // Column 6 is where the first bar would stand; the axis there keeps its own blue.
  EXPECT_EQ(shown->pixel(6, 100), Blue);
  EXPECT_TRUE(rowPrinted(*shown, 22));
}

TEST_F(ResultsScreen, KeepsTheFirstHundredOfMoreSignChanges) {
  std::vector<float> samples(300);
  // Every neighbouring pair differs in sign, giving 299 changes, far more than are kept.
  for (int i = 0; i < 300; ++i) samples[i] = i % 2 == 0 ? 1.0f : -1.0f;
  setSamples(samples);
  variables.Step = 0.01f;
  show();
  ASSERT_TRUE(shown);
  EXPECT_EQ(roots.RootCount, 100);
  // The k-th change is at sample k, so the last kept entry, index 99, holds sample 100. This shows
  // that the first hundred are kept, not the last.
  EXPECT_EQ(roots.RootIndex[99], 100.0f);
}

}  // namespace
}  // namespace stabcrit::graph
