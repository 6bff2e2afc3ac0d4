// The whole road of a built-in example, as the menu starts it: the interval
// dialog, the sampling with its progress window, the results screen, Esc.
#include "app/example_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/conversation.h"
#include "support/headless_machine.h"

namespace stabcrit::app {
namespace {

using platform::Machine;
using stabcrit::testing::cells;
using stabcrit::testing::Conversation;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

// Collects the characters from the text grid of the graphics screen, since the results are checked
// in mode 8.
std::string gridText(const Machine& m, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(m.graphics().textCell(row, c).ch);
  return text;
}

TEST(ExampleRun, GoesFromTheIntervalDialogThroughTheSamplingToTheGraphAndBack) {
  HeadlessMachine pc;
  Machine& machine = *pc.machine;
  toolbox::WindowStack windows(machine);
  input::KeyConstants keys;
  input::InitKeyCodes(keys);
  state::ProgramVariables variables;
  search::RootTables roots;
  variables.MenuChoice = 1;
  variables.FunctionText = "F1(X)";             // not shown for an example
  // It makes the depth 1 before the run, which the check after the run expects to find unchanged.
  windows.WOPEN(3, 30, 11, 22, 0x1E, 2, 2, 2);  // the menu window the cycle leaves open

  Conversation talk(pc);
  // The field supplies the decimal point: the digits 628 show as 6.28. Typed the same way, 001 is
  // a step of 0.01, which fits the 628 samples expected below.
  talk.turn([](const Machine& m) { EXPECT_EQ(cells(m, 13, 10, 6), " .    "); }, "0 <Enter>")
      .keys("628 <Enter>")
      .turn([](const Machine& m) { EXPECT_EQ(cells(m, 13, 31, 6), "6.28  "); }, "001 <Enter>")
      .turn(
          [](const Machine& m) {
            EXPECT_EQ(m.screenMode(), 0);
            EXPECT_EQ(cells(m, 13, 18, 46), cp866("Нажмете клавишу - увидите График Вашей функции"));
          },
          "x")
      .turn(
          [](const Machine& m) {
            // An assertion, because the pixel and grid checks after it mean nothing outside
            // graphics mode.
            ASSERT_EQ(m.screenMode(), 8);
            EXPECT_EQ(m.graphics().pixel(1, 25), 8);
            EXPECT_EQ(m.graphics().pixel(6, 100), 2) << "the first sample is 1E10, a full bar";
            EXPECT_EQ(m.graphics().pixel(6, 65), 2);
            // The first of six brackets, at sample 290: column round(290 * 620 / 628 / 8) - 1.
            EXPECT_EQ(gridText(m, 18, 35, 6), " 2.890");
            // The column works out as 290 * 620 / 628 = 286.3, divided by 8 is 35.8, rounded to
            // 36, less 1 is 35. The two printed values are one step apart.
            EXPECT_EQ(gridText(m, 19, 35, 6), " 2.900");
            EXPECT_EQ(m.graphics().textCell(18, 35).colour, 4);
            EXPECT_FALSE(m.graphics().textCell(2, 1).printed);
          },
          "<Enter> <Esc>");
  // The conversation must be complete before this call, as its checks and keys are used while the
  // example runs.
  runExample(machine, windows, keys, variables, roots);
  EXPECT_TRUE(talk.finished());

  EXPECT_EQ(machine.screenMode(), 0);
  EXPECT_EQ(windows.depth(), 1) << "the menu window stays for the cycle to close";
  EXPECT_EQ(variables.Xmax, 6.28f);
  EXPECT_EQ(variables.SampleCount, 628);
  EXPECT_EQ(variables.SampleValues[0], 40.0f) << "clipped in place by the graph";
  // Stops here on a wrong count, so that the loop does not compare entries that were not found.
  ASSERT_EQ(roots.RootCount, 6);
  const int expected[] = {290, 315, 421, 450, 547, 592};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(roots.RootIndex[j], expected[j]) << "bracket " << j + 1;
}

}  // namespace
}  // namespace stabcrit::app
