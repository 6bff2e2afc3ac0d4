/*
 * Plays keys to FileChooser over name lists of several lengths and checks the bar, the label on
 * the bottom frame, the visible page and the name returned. A case fills the lists with giveNames,
 * queues its turns and then calls choose, which is where the queued checks run. A turn's check
 * sees the screen as the keys of the turn before left it, and its own keys are typed afterwards.
 * FileName and MenuChoice carry the result out, and MenuChoice also carries a starting row in.
 */
#include "files/file_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "files/files_fixture.h"
#include "support/screen_assertions.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::files {
namespace {

using namespace std::string_literals;
using toolbox::COLORATTR;

constexpr int Top = 12;         // ChooserRow
constexpr int Left = 47;        // ChooserCol
constexpr int Width = 30;       // ChooserWidth
// Half of the spare width is (30 - 12) / 2 = 9, and 47 + 9 = 56.
constexpr int ItemColumn = 56;  // 12 characters centred between columns 47 and 77
constexpr int WindowAttr = COLORATTR(14, 1);
constexpr int BarAttr = 0x71;  // COLORATTR(1, 39) in a byte: blue on light grey

// "NAME01.DAT" + NUL + blank, the way the scan leaves a 10-character name.
std::string entry(int n) {
  // For numbers up to 99 the name has ten characters, so the entry is twelve long with the NUL and
  // the blank.
  char name[16];
  std::snprintf(name, sizeof name, "NAME%02d.DAT", n);
  return std::string(name) + '\0' + ' ';
}

class FileChooserTest : public testing::FilesTest {
 protected:
  void SetUp() override {
    // The base set-up must run first: it creates the directory and installs the handler that plays
    // the turns.
    FilesTest::SetUp();
    chooser = ChooserParameters{Top, Left, Width, WindowAttr, COLORATTR(1, 39), 2, 2, 0};
    menu.MenuTitle = testing::cp866("[ МЕНЮ Файл ]");
    menu.MenuDefault = 1;
  }
  // NameList 1..count and the first page of MenuItem, as the read action sets them.
  void giveNames(int count) {
    // One element more than the count, because the lists are used from index 1.
    directory.NameList.assign(count + 1, std::string());
    for (int n = 1; n <= count; ++n) directory.NameList[n] = entry(n);
    directory.NameCount = static_cast<std::int16_t>(count);
    // A page holds at most eight names: with 20 names MenuCount is 8 and MenuItem has nine
    // elements, the first of them unused.
    menu.MenuCount = static_cast<std::int16_t>(std::min(count, 8));
    menu.MenuItem.assign(menu.MenuCount + 1, std::string());
    for (int k = 1; k <= menu.MenuCount; ++k) menu.MenuItem[k] = directory.NameList[k];
  }
  void choose() { FileChooser(machine, windows, menu, MenuChoice, chooser, directory, FileName); }

  // Where the bar is: the visible row (1..) whose inner cells have the bar's attribute.
  static int barRow(const platform::Machine& m, int rows) {
    // The first inner column is enough to find the bar; 0 means that no row has it.
    for (int k = 1; k <= rows; ++k)
      if (m.attrAt(Top + k, Left + 1) == BarAttr) return k;
    return 0;
  }
  // The label on the bottom frame of a window of `rows` name rows.
  static std::string label(const platform::Machine& m, int rows = 8) { return cells(m, Top + rows + 1, Left + 2, 15); }
  static std::string itemAt(const platform::Machine& m, int k) { return cells(m, Top + k, ItemColumn, 12); }

  ChooserParameters chooser;
  toolbox::MenuParameters menu;
  DirectoryState directory;
  std::int16_t MenuChoice = 0;
  // A value no case expects back, so an empty FileName afterwards shows that the chooser cleared
  // it.
  std::string FileName = "OLD";
};

TEST_F(FileChooserTest, WithNoNamesTheWindowIsTwoRowsOfTitleLabelAndBar) {
  giveNames(0);
  directory.NameList.assign(9, std::string());  // erased by the read action
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(cells(m, Top, 55, 13), testing::cp866("[ МЕНЮ Файл ]"));
        EXPECT_EQ(cells(m, Top + 1, 49, 4), "[ ] ");
        // The inner columns are 48 to 75, while the window itself spans 47 to 76.
        for (int c = Left + 1; c <= Left + Width - 2; ++c) EXPECT_EQ(m.attrAt(Top + 1, c), BarAttr) << c;
        // No box is drawn for two rows: the end columns keep what was under the window.
        EXPECT_EQ(m.attrAt(Top + 1, Left), 0x07);
        EXPECT_EQ(m.attrAt(Top + 1, Left + Width - 1), 0x07);
      },
      "<Enter>");
  choose();
  EXPECT_TRUE(allTurnsTaken());
  // Enter on an empty list also comes back with an empty name, the same as Esc below.
  EXPECT_EQ(FileName, "");
  EXPECT_EQ(windows.depth(), 0);

  keys("<Esc>");
  choose();
  EXPECT_EQ(FileName, "");
  EXPECT_EQ(MenuChoice, 0);
}

TEST_F(FileChooserTest, ThreeNamesShowCentredWithTheBarAndLabelOnTheFirst) {
  giveNames(3);
  turn(
      [](const platform::Machine& m) {
        for (int k = 1; k <= 3; ++k) {
          EXPECT_EQ(itemAt(m, k), entry(k)) << k;
          EXPECT_EQ(m.attrAt(Top + k, ItemColumn), k == 1 ? BarAttr : WindowAttr) << k;
        }
        // The label is "[ ", the twelve characters of the entry and "]", which gives the 15 cells
        // that label() reads.
        EXPECT_EQ(label(m, 3), "[ " + entry(1) + "]");
        // NAME01.DAT takes columns 56 to 65, so its NUL stands in column 66.
        EXPECT_EQ(m.charAt(Top + 1, ItemColumn + 10), 0);  // the NUL shows as a blank
      },
      "<Down> <Down> <Down> <Down>");
  // Two of the four Downs take the bar from the first name to the third; the other two have no
  // effect.
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 3), 3);  // no wrap-around at the end
        EXPECT_EQ(label(m, 3), "[ " + entry(3) + "]");
      },
      "<Up> <Up> <Up> <Up>");
  turn([](const platform::Machine& m) { EXPECT_EQ(barRow(m, 3), 1); }, "<Enter>");  // nor at the start
  choose();
  EXPECT_TRUE(allTurnsTaken());
  EXPECT_EQ(FileName, entry(1));
  EXPECT_EQ(MenuChoice, 1);
}

TEST_F(FileChooserTest, TheWindowIsClosedAgainOnBothWaysOut) {
  giveNames(3);
  // With a pattern over the whole screen, a cell that the closing window fails to put back shows
  // up in the comparison.
  testing::fillPattern(machine);
  const testing::Screen before = machine.textMemory();
  keys("<Down> <Enter>");
  choose();
  EXPECT_EQ(FileName, entry(2));
  EXPECT_TRUE(testing::sameScreen(before, machine.textMemory()));
  keys("<Down> <Esc>");
  choose();
  EXPECT_EQ(FileName, "");
  EXPECT_EQ(MenuChoice, 0);
  EXPECT_TRUE(testing::sameScreen(before, machine.textMemory()));
  EXPECT_EQ(windows.depth(), 0);
}

TEST_F(FileChooserTest, EightNamesFillTheWindowAndTheBarStopsOnTheLast) {
  giveNames(8);
  // Seven Downs bring the bar from row 1 to row 8; the Down of the next turn finds no ninth name.
  keys("<Down> <Down> <Down> <Down> <Down> <Down> <Down>");
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 8), 8);
        EXPECT_EQ(itemAt(m, 1), entry(1));
      },
      "<Down>");
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 8), 8);
        EXPECT_EQ(itemAt(m, 1), entry(1));  // nothing to scroll to
      },
      "<Enter>");
  choose();
  EXPECT_EQ(FileName, entry(8));
}

TEST_F(FileChooserTest, TwentyNamesScrollOneAtATimeBothWaysWithoutWrapping) {
  giveNames(20);
  std::string down;
  // Seven Downs reach row 8 and the eighth scrolls by one, so rows 1 to 8 show names 2 to 9.
  for (int i = 0; i < 8; ++i) down += "<Down> ";
  turn(nullptr, down);
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 8), 8);
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(itemAt(m, k), entry(k + 1)) << k;  // one name scrolled off
        EXPECT_EQ(label(m), "[ " + entry(9) + "]");
      },
      [] {
        std::string keys;
        // From name 9, eleven of these Downs reach name 20 and four are ignored. The page then
        // holds names 13 to 20.
        for (int i = 0; i < 15; ++i) keys += "<Down> ";
        return keys;
      }());
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 8), 8);
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(itemAt(m, k), entry(k + 12)) << k;  // the last name at the bottom
        EXPECT_EQ(label(m), "[ " + entry(20) + "]");
      },
      [] {
        std::string keys;
        // Seven Ups climb from name 20 to name 13 in row 1; the eighth scrolls name 12 in above
        // it.
        for (int i = 0; i < 8; ++i) keys += "<Up> ";
        return keys;
      }());
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 8), 1);
        EXPECT_EQ(itemAt(m, 1), entry(12));
        EXPECT_EQ(label(m), "[ " + entry(12) + "]");
      },
      [] {
        std::string keys;
        // Eleven Ups lead from name 12 to name 1 and the other nine are ignored.
        for (int i = 0; i < 20; ++i) keys += "<Up> ";
        return keys;
      }());
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(barRow(m, 8), 1);
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(itemAt(m, k), entry(k)) << k;
      },
      "<Down> <Down> <Enter>");
  choose();
  EXPECT_TRUE(allTurnsTaken());
  EXPECT_EQ(FileName, entry(3));
  // MenuItem keeps its unused element and one page of eight, however many names were scrolled
  // through.
  ASSERT_EQ(menu.MenuItem.size(), 9u);
  EXPECT_EQ(menu.MenuItem[1], entry(1));
}

TEST_F(FileChooserTest, MenuItemHoldsTheLastVisiblePageOnReturn) {
  giveNames(20);
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "<Down> ";
  // The local string hides the method of the same name, hence this->.
  this->keys(keys + "<Enter>");
  choose();
  EXPECT_EQ(FileName, entry(11));
  // Ten Downs end on name 11 in row 8, so the page is names 4 to 11.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(menu.MenuItem[k], entry(k + 3)) << k;
}

TEST_F(FileChooserTest, CapitalLettersDigitsPlusAndMinusMoveTheBarLikeTheArrows) {
  // The bar starts on the second of three names, so 1 means the key moved it up, 3 down and 2 that
  // it was ignored. The capitals H, K, P and M have the same codes as the scan codes of the arrows
  // (H is 72, as is Up); the small letters do not.
  struct Case {
    const char* keys;
    int chosen;
  } cases[] = {
      {"H", 1}, {"K", 1}, {"-", 1}, {"8", 1}, {"4", 1}, {"<Up>", 1},   {"<Left>", 1},
      {"P", 3}, {"M", 3}, {"+", 3}, {"2", 3}, {"6", 3}, {"<Down>", 3}, {"<Right>", 3},
      {"h", 2}, {"k", 2}, {"p", 2}, {"m", 2}, {"x", 2}, {"<F2>", 2},   {"<Home>", 2},
  };
  for (const Case& c : cases) {
    giveNames(3);
    menu.MenuDefault = 2;
    // The round before left its choice here. With 0 the bar starts at MenuDefault instead.
    MenuChoice = 0;
    keys(std::string(c.keys) + " <Enter>");
    choose();
    EXPECT_EQ(FileName, entry(c.chosen)) << "key " << c.keys;
  }
}

TEST_F(FileChooserTest, AChoiceBeyondTheRowsComesBackIntoRangeAfterTheFirstKey) {
  giveNames(3);
  MenuChoice = 7;
  // The x moves nothing by itself; it is the first key, after which the choice of 7 among three
  // rows has become 1.
  keys("x <Enter>");
  choose();
  EXPECT_EQ(FileName, entry(1));
}

}  // namespace
}  // namespace stabcrit::files
