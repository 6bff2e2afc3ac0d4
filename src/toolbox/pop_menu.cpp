/*
 * Opens a menu window, prints the items and moves a highlight bar until Enter or Esc. Each pass
 * colours the bar, waits for a key, restores the normal colour and only then changes MenuChoice.
 * The bar touches attributes alone, so the item texts are printed just once.
 */
#include "toolbox/pop_menu.h"

#include "toolbox/menu_keys.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {
namespace {

void showItems(platform::Machine& machine, const WindowRecord& window, const MenuParameters& menu) {
  for (int i = 1; i <= menu.MenuCount; ++i) {
    // Items missing from the vector become empty text, which QPRINTC skips, so their rows get no
    // text.
    const std::string_view text = i < static_cast<int>(menu.MenuItem.size()) ? menu.MenuItem[i] : std::string_view{};
    QPRINTC(machine, window.row + i, window.col, window.col + window.width, text, window.attr);
  }
}

// With 5 items, 6 becomes 1 and 0 becomes 5.
void wrapAround(std::int16_t& choice, std::int16_t count) {
  if (choice > count) choice = 1;
  if (choice < 1) choice = count;
}

}  // namespace

void POPMENU(platform::Machine& machine, WindowStack& windows, const MenuParameters& menu, std::int16_t& MenuChoice) {
  windows.WOPEN(menu.MenuRow, menu.MenuCol, menu.MenuCount + 2, menu.MenuWidth, menu.MenuAttr, menu.MenuFrame,
                menu.MenuShadow, menu.MenuExplode);
  windows.WTITLE(2, menu.MenuTitle);
  const WindowRecord window = windows.top();
  showItems(machine, window, menu);

  // Items start one row below the window's top row, so 0 is free to mean "no choice yet". Other
  // entry values are used as they are and must lie in 1..MenuCount.
  if (MenuChoice == 0) MenuChoice = menu.MenuDefault != 0 ? menu.MenuDefault : 1;
  for (;;) {
    const int barRow = window.row + MenuChoice;
    QATTR(machine, barRow, window.col + 1, 1, window.width - 2, menu.MenuHiAttr);
    const MenuKey key = readMenuKey(machine);
    QATTR(machine, barRow, window.col + 1, 1, window.width - 2, window.attr);
    switch (key) {
      case MenuKey::Up: --MenuChoice; break;
      case MenuKey::Down: ++MenuChoice; break;
      case MenuKey::Choose: return;
      // If the caller passes this 0 in again, the menu opens on the default item.
      case MenuKey::Cancel: MenuChoice = 0; return;
      case MenuKey::Other: break;
    }
    wrapAround(MenuChoice, menu.MenuCount);
  }
}

}  // namespace stabcrit::toolbox
