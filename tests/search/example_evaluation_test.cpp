#include "search/example_evaluation.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/built_in_examples.h"
#include "support/headless_machine.h"

namespace stabcrit::search {
namespace {

using platform::Machine;
using stabcrit::testing::cp866;

constexpr int MessageRow = 13;
constexpr std::uint8_t WindowAttr = 0x17;  // light grey on blue

// The headless display that also notes each new state of the progress
// message row as the screen is presented, counts the looks for input (one
// at each step boundary) while each state stands, and can press F1 in the
// middle of the work at its n-th look for input.
class WatchingDisplay : public platform::HeadlessDisplay {
 public:
  void present(const Machine& machine) override {
    HeadlessDisplay::present(machine);
    const std::string row = messageRowOf(machine);
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  }
  // A frame the display must send, unlike a present, which it may skip.
  void animationFrame(const Machine& machine) override {
    HeadlessDisplay::animationFrame(machine);
    sentRows.push_back(messageRowOf(machine));
    presentsBeforeSent.push_back(framesPresented());
  }
  std::vector<platform::InputEvent> waitInput(const Machine& machine, int timeoutMs, bool wantsKey) override {
    if (!rows.empty() && rows.back() == messageRowOf(machine)) ++looksSinceChange[rows.size() - 1];
    if (++looks == pressF1AtLook) {
      return {{platform::InputEvent::Kind::Key, platform::extendedKey(platform::scan::F1)}};
    }
    return HeadlessDisplay::waitInput(machine, timeoutMs, wantsKey);
  }

  std::vector<std::string> rows;
  std::map<std::size_t, int> looksSinceChange;
  std::vector<std::string> sentRows;    // the message row at each frame that must be sent
  std::vector<int> presentsBeforeSent;  // presents before each of them
  int looks = 0;
  int pressF1AtLook = -1;

 private:
  static std::string messageRowOf(const Machine& machine) {
    std::string row;
    for (int c = 1; c <= Machine::Columns; ++c) row += static_cast<char>(machine.charAt(MessageRow, c));
    return row;
  }
};

class ExampleEvaluation : public ::testing::Test {
 protected:
  ExampleEvaluation() {
    auto owned = std::make_unique<WatchingDisplay>();
    // The machine takes ownership, so the plain pointer is kept for the tests and is good while
    // machine lives. windows refers to the machine and is declared after it, so it is destroyed
    // first.
    display = owned.get();
    machine = std::make_unique<Machine>(std::move(owned));
    windows = std::make_unique<toolbox::WindowStack>(*machine);
    variables.MenuChoice = 1;
    variables.Xmin = 0;
    variables.Xmax = 6.28f;
    variables.Step = 0.01f;
  }

  std::string messageRow(const std::string& cp866Text) const {
    // Centred between the window's left column 9 and 9 + 64.
    std::string row(Machine::Columns, ' ');
    // 186 is the double vertical line of code page 866, at columns 9 and 72 counted from 1.
    row[8] = static_cast<char>(186);
    row[71] = static_cast<char>(186);
    // Code page 866 has one byte per character, so size() is the width. The 11 characters of the
    // first message start at offset 41 - 5 - 1 = 35, which is column 36.
    row.replace((9 + 73) / 2 - cp866Text.size() / 2 - 1, cp866Text.size(), cp866Text);
    return row;
  }

  WatchingDisplay* display;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<toolbox::WindowStack> windows;
  state::ProgramVariables variables;
};

TEST_F(ExampleEvaluation, SamplesTheDefaultIntervalInsideTheProgressWindow) {
  const std::string waitingMessage = cp866("Нажмете клавишу - увидите График Вашей функции");
  display->setWaitHandler([&](const Machine& m) {
    EXPECT_EQ(m.charAt(12, 9), 201);
    EXPECT_EQ(m.charAt(14, 72), 188);
    for (int c = 9; c <= 72; ++c) EXPECT_EQ(m.attrAt(13, c), WindowAttr) << "column " << c;
    for (int row : {13, 14}) {
      EXPECT_EQ(m.attrAt(row, 73), 0) << "shadow, row " << row;
      EXPECT_EQ(m.attrAt(row, 74), 0) << "shadow, row " << row;
    }
    for (int c = 11; c <= 74; ++c) EXPECT_EQ(m.attrAt(15, c), 0) << "shadow, column " << c;
    display->feedScript("x");
  });
  machine->color(14, 1);
  evaluateExample(*machine, *windows, variables);

  EXPECT_EQ(variables.SampleCount, 628);
  float x = 0;  // the loop's own single-precision accumulation
  for (int i = 0; i < variables.SampleCount; ++i, x += 0.01f) {
    ASSERT_EQ(variables.SampleValues[i], exampleValue(1, x)) << "sample " << i;
  }
  // Row 13 as presented while the work goes on: the three messages in turn,
  // each covering the last.
  ASSERT_EQ(display->rows.size(), 3u);
  EXPECT_EQ(display->rows[0], messageRow(cp866("Идет расчет")));
  EXPECT_EQ(display->rows[1], messageRow(cp866("РАСЧЕТ  ЗАВЕРШЕН")));
  EXPECT_EQ(display->rows[2], messageRow(waitingMessage));
  EXPECT_GE(display->looksSinceChange[0], 628) << "every pass of the sampling is a step boundary";
  EXPECT_GE(display->looksSinceChange[1], 18) << "the one-second pause";
  // The first message goes to the terminal before the sampling starts, not
  // only as frames that a display may skip while the work goes on.
  ASSERT_FALSE(display->sentRows.empty()) << "no frame was sent for the first message";
  EXPECT_EQ(display->sentRows[0], messageRow(cp866("Идет расчет")));
  EXPECT_LE(display->presentsBeforeSent[0], 2) << "sent only after the sampling had begun";
  // The window is gone; the screen is as the clearing left it, in the colours of the time.
  EXPECT_EQ(windows->depth(), 0);
  for (int c = 1; c <= Machine::Columns; ++c) EXPECT_EQ(machine->charAt(13, c), ' ') << "column " << c;
  EXPECT_EQ(machine->attrAt(13, 40), 0x1E);
  EXPECT_EQ(machine->cursor().row, 2);
  EXPECT_EQ(machine->cursor().column, 5);
}

TEST_F(ExampleEvaluation, ServicesF1WhileSampling) {
  std::string rowWhenHelped;
  int countBefore = -1;
  // The trap runs in the middle of the work, so it copies the message row and the count as they
  // stand at that moment.
  machine->enableKeyTrap(1, [&] {
    for (int c = 1; c <= Machine::Columns; ++c) rowWhenHelped += static_cast<char>(machine->charAt(MessageRow, c));
    countBefore = variables.SampleCount;
  });
  // Well inside the 628 samples, so F1 arrives while they are being taken. The x stays in the
  // script for the closing wait.
  display->pressF1AtLook = 100;
  display->feedScript("x");
  evaluateExample(*machine, *windows, variables);
  EXPECT_EQ(rowWhenHelped, messageRow(cp866("Идет расчет")));
  EXPECT_EQ(countBefore, 0) << "the count is set when the loop is done";
  EXPECT_EQ(variables.SampleCount, 628);
}

struct IntervalCase {
  float xmin, xmax, step;
  int samples;
};

class ExampleEvaluationIntervals : public ExampleEvaluation, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(ExampleEvaluationIntervals, TakesAsManySamplesAsTheSinglePrecisionLoop) {
  const IntervalCase& c = GetParam();
  variables.Xmin = c.xmin;
  variables.Xmax = c.xmax;
  variables.Step = c.step;
  // A stale count, so that the case with no samples passes only if the count is really set to 0.
  variables.SampleCount = 77;
  display->feedScript("x");
  evaluateExample(*machine, *windows, variables);
  EXPECT_EQ(variables.SampleCount, c.samples) << c.xmin << " to " << c.xmax << " by " << c.step;
  EXPECT_EQ(display->pendingTokens(), 0u) << "one key ends the screen";
}

// The end is tested before a sample is taken: equal ends give one sample, and Xmin above Xmax
// gives none. From 0 to 9.9999 by 0.0001 there would be about 100000 points, but the table stops
// at 5001.
INSTANTIATE_TEST_SUITE_P(Table, ExampleEvaluationIntervals,
                         ::testing::Values(IntervalCase{1.5f, 1.5f, 0.01f, 1},  // Xmin = Xmax
                                           IntervalCase{2, 1, 0.01f, 0},        // Xmin > Xmax
                                           IntervalCase{0, 1, 0, 5001},         // a step of 0 stops at the full table
                                           IntervalCase{0, 9.9999f, 0.0001f, 5001},  // more than the table holds
                                           IntervalCase{0, 6.28f, 0.01f, 628}));

}  // namespace
}  // namespace stabcrit::search
