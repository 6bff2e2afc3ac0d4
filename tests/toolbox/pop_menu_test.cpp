/*
 * Drives POPMENU with scripted keys on a headless machine and checks where the bar goes, which
 * choice comes back and what stays on the screen. A test sets up a MenuRun, changes a field or two
 * and calls run(), whose wait handler notes the highlighted items before it feeds the next key.
 * After POPMENU returns, the test reads MenuChoice, the window stack and the screen cells. The
 * scripts end in Enter or Esc, the keys that make the menu return.
 */
#include "toolbox/pop_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_machine.h"
#include "support/screen_assertions.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {
namespace {

using platform::Machine;

constexpr int Attr = 0x1E;
// The low byte of COLORATTR(1, 39) = 1 + 16 * 39 = 625 = 0x271: a screen cell holds one attribute
// byte, so the bar shows as 0x71.
constexpr int HiAttr = 0x71;

// A five-item menu at (3, 10), 30 columns wide: frame rows 3 and 9, items on rows 4 to 8.
struct MenuRun {
  MenuRun() {
    menu.MenuRow = 3;
    menu.MenuCol = 10;
    menu.MenuCount = 5;
    menu.MenuWidth = 30;
    menu.MenuAttr = Attr;
    menu.MenuHiAttr = static_cast<std::int16_t>(COLORATTR(1, 39));
    menu.MenuFrame = 1;
    menu.MenuShadow = 2;
    menu.MenuExplode = 0;
    menu.MenuTitle = "[ Test ]";
    // Items count from 1, so element 0 is a filler and the vector has MenuCount + 1 elements.
    menu.MenuItem = {"", "one", "two", "three", "four", "five"};
    menu.MenuDefault = 0;
  }

  Machine& machine() { return *headless.machine; }

  // The item rows whose interior carries the highlight, as item numbers.
  std::vector<int> highlightedItems() const {
    // One cell per item is sampled, in column 11, the first inside the frame; column 10 keeps Attr
    // even on the bar's row.
    std::vector<int> items;
    for (int item = 1; item <= menu.MenuCount; ++item)
      if (headless.machine->attrAt(menu.MenuRow + item, menu.MenuCol + 1) == HiAttr) items.push_back(item);
    return items;
  }

  // Runs the menu; at every wait for a key records the highlighted items and
  // the attributes of the bar's row, then hands out the next key of `keys`.
  void run(const std::vector<std::string>& keys) {
    std::size_t next = 0;
    headless.display->setWaitHandler([&](const Machine& m) {
      // Recorded before the key goes in, so entry 0 shows the bar as the menu opened and entry 1
      // the effect of the first key.
      barAtEachWait.push_back(highlightedItems());
      rowAttrs.clear();
      for (int col = menu.MenuCol; col < menu.MenuCol + menu.MenuWidth; ++col)
        rowAttrs.push_back(m.attrAt(menu.MenuRow + MenuChoice, col));
      if (next < keys.size()) headless.display->feedScript(keys[next++]);
    });
    POPMENU(machine(), windows, menu, MenuChoice);
  }

  // The machine has to be declared before the window stack, whose initializer dereferences it.
  testing::HeadlessMachine headless;
  WindowStack windows{*headless.machine};
  MenuParameters menu;
  std::int16_t MenuChoice = 0;
  std::vector<std::vector<int>> barAtEachWait;
  std::vector<int> rowAttrs;  // of the bar's row at the last wait
};

struct KeyCase {
  const char* key;
  int from;
  int to;
};

// Capital H, K, P and M are the second bytes of the arrow keys' two-byte codes and move the bar as
// the arrows do; small h does not. The last four cases wrap round the ends, 1 to 5 and 5 to 1.
TEST(PopMenu, KeysMoveTheBarUpOrDownOrDoNothing) {
  const KeyCase cases[] = {
      {"<Up>", 3, 2}, {"<Left>", 3, 2}, {"-", 3, 2},       {"8", 3, 2}, {"4", 3, 2},      {"H", 3, 2},
      {"K", 3, 2},    {"<Down>", 3, 4}, {"<Right>", 3, 4}, {"+", 3, 4}, {"2", 3, 4},      {"6", 3, 4},
      {"P", 3, 4},    {"M", 3, 4},      {"<F2>", 3, 3},    {"h", 3, 3}, {"<Home>", 3, 3}, {"<PgDn>", 3, 3},
      {"t", 3, 3},    {"<Up>", 1, 5},   {"<Down>", 5, 1},  {"-", 1, 5}, {"+", 5, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.key + " from item " + std::to_string(c.from));
    MenuRun r;
    r.MenuChoice = static_cast<std::int16_t>(c.from);
    r.run({c.key, "<Enter>"});
    EXPECT_EQ(r.MenuChoice, c.to);
    ASSERT_EQ(r.barAtEachWait.size(), 2u);
    EXPECT_EQ(r.barAtEachWait[0], std::vector<int>{c.from});
    EXPECT_EQ(r.barAtEachWait[1], std::vector<int>{c.to});
  }
}

TEST(PopMenu, BarStartsOnTheDefaultWhenNoChoiceIsGiven) {
  MenuRun r;
  r.menu.MenuDefault = 4;
  r.run({"<Enter>"});
  EXPECT_EQ(r.barAtEachWait.at(0), std::vector<int>{4});
  EXPECT_EQ(r.MenuChoice, 4);
}

TEST(PopMenu, BarStartsOnItemOneWithoutChoiceOrDefault) {
  MenuRun r;
  r.run({"<Enter>"});
  EXPECT_EQ(r.barAtEachWait.at(0), std::vector<int>{1});
  EXPECT_EQ(r.MenuChoice, 1);
}

TEST(PopMenu, AGivenChoiceWinsOverTheDefault) {
  MenuRun r;
  r.menu.MenuDefault = 4;
  r.MenuChoice = 2;
  r.run({"<Enter>"});
  EXPECT_EQ(r.barAtEachWait.at(0), std::vector<int>{2});
}

TEST(PopMenu, BarCoversTheInteriorOfItsRowAndLeavesTheFrame) {
  MenuRun r;
  r.MenuChoice = 3;
  r.run({"<Enter>"});
  // Thirty cells for columns 10 to 39; the first and the last belong to the frame.
  std::vector<int> expected(30, HiAttr);
  expected.front() = Attr;
  expected.back() = Attr;
  EXPECT_EQ(r.rowAttrs, expected);
}

TEST(PopMenu, EnterReturnsTheItemAndLeavesTheWindowOpenWithoutBar) {
  MenuRun r;
  r.run({"<Down>", "<Down>", "<Enter>"});
  EXPECT_EQ(r.MenuChoice, 3);
  EXPECT_EQ(r.windows.depth(), 1);
  for (int row = 3; row <= 9; ++row)
    for (int col = 10; col <= 39; ++col) EXPECT_EQ(r.machine().attrAt(row, col), Attr) << row << ", " << col;
}

TEST(PopMenu, EscReturnsZeroAndLeavesTheWindowOpenWithoutBar) {
  MenuRun r;
  r.MenuChoice = 5;
  // Up moves the bar to item 4 first, so the 0 is neither the old choice nor the bar's item.
  r.run({"<Up>", "<Esc>"});
  EXPECT_EQ(r.MenuChoice, 0);
  EXPECT_EQ(r.windows.depth(), 1);
  EXPECT_TRUE(r.highlightedItems().empty());
}

TEST(PopMenu, WindowHasTheTitleAndItemsCentredAndItsShadow) {
  MenuRun r;
  r.run({"<Enter>"});
  const WindowRecord& w = r.windows.top();
  EXPECT_EQ(w.row, 3);
  EXPECT_EQ(w.height, 7);
  EXPECT_EQ(r.headless.rowText(3, 20, 8), "[ Test ]");  // (10 + 39) \ 2 - 4
  EXPECT_EQ(r.machine().charAt(3, 10), 218);
  EXPECT_EQ(r.headless.rowText(4, 24, 3), "one");    // (10 + 40) \ 2 - 1
  EXPECT_EQ(r.headless.rowText(6, 23, 5), "three");  // 25 - 2
  EXPECT_EQ(r.machine().charAt(6, 22), ' ');
  EXPECT_EQ(r.machine().attrAt(6, 23), Attr);
  EXPECT_EQ(r.machine().attrAt(4, 40), 0);  // right shadow
  // The shadow's bottom strip lies on row 10, below frame row 9, and starts two columns in, at 12.
  EXPECT_EQ(r.machine().attrAt(10, 12), 0);
}

TEST(PopMenu, OpensOneWindowAboveThoseAlreadyOpen) {
  MenuRun r;
  r.windows.WOPEN(1, 1, 25, 80, 0x17, 0, 0, 0);
  r.MenuChoice = 1;
  r.run({"<Enter>"});
  EXPECT_EQ(r.windows.depth(), 2);
  EXPECT_EQ(r.windows.top().col, 10);
}

}  // namespace
}  // namespace stabcrit::toolbox
