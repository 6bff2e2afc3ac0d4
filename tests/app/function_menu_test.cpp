/*
 * Drives the Function menu on a headless machine with scripted keys and compares what it shows and
 * calls with expectations. A screen built cell by cell from layout rules is the reference for the
 * drawing tests. Since the menu keeps cycling until the work ends, tests that run it whole leave
 * it by an exception, mostly thrown from an action. Window depth is the measure of whether the
 * menu window was closed the right number of times.
 */
#include "app/function_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/basic_error.h"
#include "support/headless_machine.h"
#include "support/screen_assertions.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::app {
namespace {

using platform::Machine;
using testing::cp866;
using testing::sameScreen;
using testing::Screen;

constexpr int MenuAttr = 0x1E;    // yellow on blue
constexpr int Background = 0x71;  // blue on light grey
// 625 is 2 * 256 + 113, and 113 is 0x71.
constexpr int BarAttr = 0x71;     // the low byte of 625

// Item n stands at index n - 1. Items 1 and 5 have the same text, and the empty tenth entry is in
// the list but not on the screen.
const char* const ItemTexts[10] = {
    "(F2(x) + 1.5)*(F2(2*x) + 3) - 9/16",
    "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36",
    "(0.75+0.33*F1(1.53*x))*((H1(x)+H1(1.53*x))/243)-(F1(1.53*x)/27)^2",
    "(F1(x)+1)*(0.111+0.444*H2(0.633*x)+0.111*H1(x))-0.111 * (F1(x)^2)",
    "(F2(x) + 1.5)*(F2(2*x) + 3) - 9/16",
    "В А Ш А  Ф У Н К Ц И Я ",
    "ЧИТАТЬ ИЗ ФАЙЛА",
    "ЗАПИСАТЬ В ФАЙЛ",
    "ЗАВЕРШИТЬ РАБОТУ",
    "",
};

// The Function menu as it must stand while it waits for a key, built from the
// layout rules alone: frame rows 7 and 17, columns 5 and 74, items centred
// between columns 5 and 75, the shadow on the right, the bar on `barItem`.
Screen expectedMenuScreen(int barItem) {
  // Built in layers, where later ones overwrite earlier ones: background, window, frame, texts,
  // shadow, bar. Changing the order would change the expected cells.
  Screen s{};
  auto put = [&](int row, int col, int ch, int attr) {
    // A cell takes two bytes, the character first and its attribute second.
    s[Machine::cellOffset(row, col)] = static_cast<std::uint8_t>(ch);
    s[Machine::cellOffset(row, col) + 1] = static_cast<std::uint8_t>(attr);
  };
  auto text = [&](int row, int col, const std::string& cp) {
    for (std::size_t i = 0; i < cp.size(); ++i)
      put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(cp[i]), MenuAttr);
  };
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) put(row, col, ' ', Background);
  for (int row = 7; row <= 17; ++row)
    for (int col = 5; col <= 74; ++col) put(row, col, ' ', MenuAttr);
  for (int col = 6; col <= 73; ++col) {
    put(7, col, 205, MenuAttr);
    put(17, col, 205, MenuAttr);
  }
  for (int row = 8; row <= 16; ++row) {
    put(row, 5, 186, MenuAttr);
    put(row, 74, 186, MenuAttr);
  }
  put(7, 5, 201, MenuAttr);
  put(7, 74, 187, MenuAttr);
  put(17, 5, 200, MenuAttr);
  put(17, 74, 188, MenuAttr);
  text(7, 31, cp866("[ МЕНЮ Функция ]"));
  for (int item = 1; item <= 9; ++item) {
    const std::string cp = cp866(ItemTexts[item - 1]);
    // The middle of columns 5 and 75 is 40, so a text of 16 characters starts at column 32. The
    // length is taken after conversion to CP866, where one byte is one column.
    text(7 + item, 40 - static_cast<int>(cp.size()) / 2, cp);
  }
  // The side strip starts one row below the top of the window, and the bottom strip two columns
  // right of its left edge.
  for (int row = 8; row <= 17; ++row) {
    put(row, 75, ' ', 0);
    put(row, 76, ' ', 0);
  }
  for (int col = 7; col <= 76; ++col) put(18, col, ' ', 0);
  // The bar recolours columns 6 to 73 and leaves characters and frame alone; for item 6 that is
  // row 13. It comes last because writing a text sets MenuAttr again.
  for (int col = 6; col <= 73; ++col) s[Machine::cellOffset(7 + barItem, col) + 1] = BarAttr;
  return s;
}

// Thrown from an action to get out of runFunctionMenu, which does not accept an end-of-work action
// that returns.
struct EndOfWorkCalled {};

// A machine, the toolbox state and the menu variables of one program run.
struct MenuRun {
  Machine& machine() { return *headless.machine; }

  // The item whose row carries the bar, 0 when none does. The bar's attribute
  // equals the background's, so only rows inside the window are looked at.
  int barItem() const {
    // Column 6 is the first one inside the frame, and the bar covers it whatever the item's text.
    for (int item = 1; item <= 9; ++item)
      if (headless.machine->attrAt(7 + item, 6) == BarAttr) return item;
    return 0;
  }

  // Must stay declared before windows, whose initialiser uses the machine it holds.
  testing::HeadlessMachine headless;
  toolbox::WindowStack windows{*headless.machine};
  toolbox::MenuParameters menu;
  std::int16_t MenuChoice = 0;
};

TEST(FunctionMenu, FirstScreenShowsTheMenuOverTheFilledBackgroundWithTheBarOnItemSix) {
  MenuRun run;
  Screen shown{};
  run.headless.display->setWaitHandler([&](const Machine& m) {
    // The copy is taken while the menu waits, before Esc leads to the end of work.
    shown = m.textMemory();
    run.headless.display->feedScript("<Esc>");
  });
  MenuActions actions;
  actions.endOfWork = [] { throw EndOfWorkCalled{}; };
  EXPECT_THROW(runFunctionMenu(run.machine(), run.windows, run.menu, run.MenuChoice, actions), EndOfWorkCalled);
  EXPECT_TRUE(sameScreen(expectedMenuScreen(6), shown));
}

TEST(FunctionMenu, ItemListIsRebuiltWithElevenEntriesAndTheMenuParameters) {
  toolbox::MenuParameters menu;
  // Three stale entries show that the list is replaced and not appended to.
  menu.MenuItem = {"left over", "from", "the file chooser"};
  prepareFunctionMenu(menu);
  ASSERT_EQ(menu.MenuItem.size(), 11u);
  // The blank entry at index 0 lets item numbers serve directly as indexes.
  EXPECT_EQ(menu.MenuItem[0], "");
  for (int item = 1; item <= 10; ++item) EXPECT_EQ(menu.MenuItem[item], cp866(ItemTexts[item - 1])) << "item " << item;
  EXPECT_EQ(menu.MenuItem[1], menu.MenuItem[5]);
  // Nine, not ten: the empty last text is not offered as a choice.
  EXPECT_EQ(menu.MenuCount, 9);
  EXPECT_EQ(menu.MenuHiAttr, 625);
  EXPECT_EQ(menu.MenuAttr, 30);
  EXPECT_EQ(menu.MenuFrame, 2);
  EXPECT_EQ(menu.MenuShadow, 2);
  EXPECT_EQ(menu.MenuExplode, 0);
  EXPECT_EQ(menu.MenuDefault, 6);
}

TEST(FunctionMenu, F1WithItsLabelAndNoTrapLeavesTheBarWhereItWas) {
  MenuRun run;
  run.machine().setSoftKeyLabel(1, cp866("Помощь"));
  std::vector<int> bars;
  std::vector<std::string> keys = {"<F1>", "<Enter>"};
  std::size_t next = 0;
  run.headless.display->setWaitHandler([&](const Machine&) {
    // Records the bar at each wait. The first wait sends F1 and the second Enter, so two equal
    // entries mean F1 did not move the bar.
    bars.push_back(run.barItem());
    if (next < keys.size()) run.headless.display->feedScript(keys[next++]);
  });
  int ownFunctionRuns = 0;
  MenuActions actions;
  actions.ownFunction = [&] {
    ++ownFunctionRuns;
    throw EndOfWorkCalled{};  // stops the run after the first action
  };
  EXPECT_THROW(runFunctionMenu(run.machine(), run.windows, run.menu, run.MenuChoice, actions), EndOfWorkCalled);
  EXPECT_EQ(bars, (std::vector<int>{6, 6}));
  EXPECT_EQ(ownFunctionRuns, 1);
}

struct EndCase {
  const char* keys;
  int choice;
};

TEST(FunctionMenu, EscAndItemNineCallTheEndOfWorkWithTheMenuStillOpen) {
  // Three steps down from the default item 6 reach item 9, while Esc reports choice 0.
  const EndCase cases[] = {{"<Esc>", 0}, {"<Down> <Down> <Down> <Enter>", 9}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuRun run;
    run.headless.display->feedScript(c.keys);
    int calls = 0;
    int depthAtEnd = -1;
    MenuActions actions;
    actions.endOfWork = [&] {
      ++calls;
      // Read inside the action, because a depth of 1 there shows that the menu window has not been
      // closed yet.
      depthAtEnd = run.windows.depth();
      throw EndOfWorkCalled{};
    };
    actions.example = actions.ownFunction = actions.readFile = actions.saveFile = [] { FAIL() << "an action ran"; };
    EXPECT_THROW(runFunctionMenu(run.machine(), run.windows, run.menu, run.MenuChoice, actions), EndOfWorkCalled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(run.MenuChoice, c.choice);
    EXPECT_EQ(depthAtEnd, 1);
  }
}

TEST(FunctionMenu, WithoutAnEndOfWorkActionEscEndsTheProgramWithStatusZero) {
  MenuRun run;
  run.headless.display->feedScript("<Esc>");
  try {
    // With no action set, the end of work arrives as a ProgramEnd exception carrying the exit
    // status.
    runFunctionMenu(run.machine(), run.windows, run.menu, run.MenuChoice, MenuActions{});
    FAIL() << "the menu returned";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

TEST(FunctionMenu, AnEndOfWorkActionThatReturnsIsAnInternalError) {
  MenuRun run;
  run.headless.display->feedScript("<Esc>");
  MenuActions actions;
  // Returning normally is the case under test, so this action deliberately does not throw.
  actions.endOfWork = [] {};
  EXPECT_THROW(runFunctionMenu(run.machine(), run.windows, run.menu, run.MenuChoice, actions), platform::InternalError);
}

TEST(FunctionMenu, EveryItemClosesTheMenuWindowExactlyOnceWhetherItsActionIsSetOrNot) {
  for (int item = 1; item <= 8; ++item) {
    for (bool withActions : {false, true}) {
      SCOPED_TRACE("item " + std::to_string(item) + (withActions ? " with its action" : " without action"));
      MenuRun run;
      run.windows.WOPEN(2, 2, 3, 3, 0x07, 1, 0, 0);  // a window below, so that a second close shows
      // The menu opens with the bar on this item, so a single Enter chooses it.
      run.MenuChoice = static_cast<std::int16_t>(item);
      run.headless.display->feedScript("<Enter>");
      std::vector<std::string> ran;
      int depthInAction = -1;
      MenuActions actions;
      if (withActions) {
        auto record = [&](const char* name) {
          // The name is captured by value, since the parameter is gone by the time the action
          // runs.
          return [&, name] {
            ran.push_back(name);
            depthInAction = run.windows.depth();
          };
        };
        actions.example = record("example");
        actions.ownFunction = record("own function");
        actions.saveFile = record("save");
        actions.readFile = [&] {
          ran.push_back("read");
          depthInAction = run.windows.depth();
          // Reading a file is the one action here that closes the menu window itself; the cycle
          // does it for the others.
          run.windows.WCLOSE();  // right after its file chooser
        };
      }
      runFunctionMenuCycle(run.machine(), run.windows, run.menu, run.MenuChoice, actions);
      // One means just the window below remains: a missed close would leave 2 and a double close
      // 0.
      EXPECT_EQ(run.windows.depth(), 1);
      EXPECT_EQ(run.MenuChoice, item);
      if (!withActions) continue;
      const char* expected = item <= 5 ? "example" : item == 6 ? "own function" : item == 7 ? "read" : "save";
      EXPECT_EQ(ran, std::vector<std::string>{expected});
      // Item 6 runs after the menu window has closed, so it sees the lower window alone; the other
      // actions still see both.
      EXPECT_EQ(depthInAction, item == 6 ? 1 : 2);
    }
  }
}

TEST(FunctionMenu, ManyCyclesInARowShowExactlyOneMenuWindowWithTheBarOnTheLastChoice) {
  MenuRun run;
  std::vector<int> targets;
  // Five rounds of eight items give 40 choices, and the final 9 ends the run. Going from 6 to 5 by
  // Down also needs the bar to wrap from the last item to the first.
  for (int round = 0; round < 5; ++round)
    for (int item : {6, 5, 1, 8, 7, 2, 3, 4}) targets.push_back(item);
  targets.push_back(9);

  constexpr int ChooserPosition = 2;  // where the read action leaves MenuChoice
  std::size_t target = 0;
  bool cycleStart = true;
  std::vector<int> barsAtCycleStart;
  run.headless.display->setWaitHandler([&](const Machine& m) {
    EXPECT_EQ(run.windows.depth(), 1);
    const int bar = run.barItem();
    // The whole screen is compared at the first wait of a cycle, before any key has moved the bar.
    if (cycleStart) {
      barsAtCycleStart.push_back(bar);
      EXPECT_TRUE(sameScreen(expectedMenuScreen(bar), m.textMemory())) << "cycle " << barsAtCycleStart.size();
      cycleStart = false;
    }
    ASSERT_LT(target, targets.size());
    run.headless.display->feedScript(bar == targets[target] ? "<Enter>" : "<Down>");
    // Advances after the key is chosen, as both lines must look at the same target.
    if (bar == targets[target]) ++target;
  });

  // Each action scribbles on the screen; the file chooser also leaves its own menu behind.
  auto scribble = [&] { toolbox::QPRINT(run.machine(), 3, 3, "action output", 0x4F); };
  MenuActions actions;
  actions.example = [&] {
    scribble();
    // Marks the next wait as the start of a new cycle; the other actions that return do the same.
    cycleStart = true;
  };
  actions.ownFunction = [&] {
    scribble();
    cycleStart = true;
  };
  actions.saveFile = [&] {
    scribble();
    cycleStart = true;
  };
  actions.readFile = [&] {
    // Overwrites the shared menu parameters with a chooser's, so the next screen matches only if
    // the Function menu sets its own again.
    run.menu.MenuItem = {"", "PRIMER.DAT", "U1TAN.DAT"};
    run.menu.MenuCount = 2;
    run.menu.MenuRow = 2;
    run.MenuChoice = ChooserPosition;
    run.windows.WCLOSE();
    scribble();
    cycleStart = true;
  };
  actions.endOfWork = [] { throw EndOfWorkCalled{}; };
  EXPECT_THROW(runFunctionMenu(run.machine(), run.windows, run.menu, run.MenuChoice, actions), EndOfWorkCalled);

  EXPECT_EQ(target, targets.size());  // the Enter on item 9 was the last key
  // The first cycle starts on the default item 6, and later ones on the previous choice, or on 2
  // after item 7. The final 9 starts no further cycle, so the loop stops before it and 41
  // positions are expected.
  std::vector<int> expectedBars{6};
  for (std::size_t i = 0; i + 1 < targets.size(); ++i)
    expectedBars.push_back(targets[i] == 7 ? ChooserPosition : targets[i]);
  EXPECT_EQ(barsAtCycleStart, expectedBars);
}

}  // namespace
}  // namespace stabcrit::app
