/*
 * Runs the scrolling name list as one loop: draw the rows, label and bar, wait for a key, remove
 * the bar, act on the key. The name under the bar is the list entry at scroll plus MenuChoice, and
 * both the label and the result are taken from there. The caller fills MenuItem with the first
 * page beforehand, since the rows are refilled only when the list scrolls.
 */
#include "files/file_chooser.h"

#include "toolbox/menu_keys.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::files {
namespace {

// The visible rows and the scroll offset of one call.
struct Page {
  toolbox::MenuParameters& menu;
  const DirectoryState& directory;
  // The number of names above the first visible row; visible row k shows entry scroll + k.
  int scroll = 0;

  const std::string& highlighted(int choice) const { return nameListEntry(directory, scroll + choice); }
  void refill() {
    if (menu.MenuItem.size() < static_cast<std::size_t>(menu.MenuCount) + 1) menu.MenuItem.resize(menu.MenuCount + 1);
    for (int k = 1; k <= menu.MenuCount; ++k) menu.MenuItem[k] = nameListEntry(directory, scroll + k);
  }
  void moveUp(std::int16_t& choice) {
    if (choice > 1) {
      --choice;
    } else if (choice == 1 && scroll >= 1) {
      --scroll;
      refill();
    }
  }
  void moveDown(std::int16_t& choice) {
    if (choice < menu.MenuCount) {
      ++choice;
    } else if (choice == menu.MenuCount && directory.NameCount - menu.MenuCount > scroll) {
      ++scroll;
      refill();
    }
  }
};

void drawRows(platform::Machine& machine, const toolbox::WindowRecord& window, const toolbox::MenuParameters& menu) {
  for (int k = 1; k <= menu.MenuCount; ++k) {
    const std::string_view text =
        k < static_cast<int>(menu.MenuItem.size()) ? std::string_view(menu.MenuItem[k]) : std::string_view{};
    toolbox::QPRINTC(machine, window.row + k, window.col, window.col + window.width, text, window.attr);
  }
}

// Moves stop at the ends by themselves, so this corrects a starting value outside the rows: of 8,
// 9 becomes 1 and -1 becomes 8.
void keepInRange(std::int16_t& choice, std::int16_t count) {
  if (choice > count) choice = 1;
  if (choice < 1) choice = count;
}

}  // namespace

void FileChooser(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                 std::int16_t& MenuChoice, const ChooserParameters& chooser, const DirectoryState& directory,
                 std::string& FileName) {
  Page page{menu, directory};
  windows.WOPEN(chooser.ChooserRow, chooser.ChooserCol, menu.MenuCount + 2, chooser.ChooserWidth, chooser.ChooserAttr,
                chooser.ChooserFrame, chooser.ChooserShadow, chooser.ChooserExplode);
  windows.WTITLE(2, menu.MenuTitle);
  const toolbox::WindowRecord window = windows.top();
  // A choice left from an earlier call is used as it stands, and the first pass draws the bar
  // before any range check.
  if (MenuChoice == 0) MenuChoice = menu.MenuDefault != 0 ? menu.MenuDefault : 1;

  for (;;) {
    drawRows(machine, window, menu);
    windows.WTITLE(4, "[ " + page.highlighted(MenuChoice) + "]");
    const int barRow = window.row + MenuChoice;
    toolbox::QATTR(machine, barRow, window.col + 1, 1, window.width - 2, chooser.ChooserHiAttr);
    const toolbox::MenuKey key = toolbox::readMenuKey(machine);
    // The bar is removed before the key is handled, while barRow still matches the row it was
    // drawn on.
    toolbox::QATTR(machine, barRow, window.col + 1, 1, window.width - 2, window.attr);
    switch (key) {
      case toolbox::MenuKey::Up: page.moveUp(MenuChoice); break;
      case toolbox::MenuKey::Down: page.moveDown(MenuChoice); break;
      case toolbox::MenuKey::Choose:
        windows.WCLOSE();
        // With an empty list this gives an empty name, which readFunctionFile treats like Esc.
        FileName = page.highlighted(MenuChoice);
        return;
      case toolbox::MenuKey::Cancel:
        MenuChoice = 0;
        FileName.clear();
        windows.WCLOSE();
        return;
      // A key taken meanwhile by a trapped-key handler counts as any other
      // key: the screen is drawn again.
      case toolbox::MenuKey::Other: break;
    }
    keepInRange(MenuChoice, menu.MenuCount);
  }
}

}  // namespace stabcrit::files
