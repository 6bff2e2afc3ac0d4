#include "toolbox/pop_menu.h"

#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {
namespace {

constexpr unsigned char KeyEnter = 13;
constexpr unsigned char KeyEsc = 27;

enum class MenuKey { None, Up, Down, Choose, Cancel };

// The arrows arrive as their scan codes, so the capital letters with the same
// codes (H, K, P, M) move the bar as well; the keypad digits count with Num Lock on.
MenuKey classify(unsigned char key) {
  switch (key) {
    case 72:
    case 75:
    case '-':
    case '8':
    case '4': return MenuKey::Up;
    case 80:
    case 77:
    case '+':
    case '2':
    case '6': return MenuKey::Down;
    case KeyEnter: return MenuKey::Choose;
    case KeyEsc: return MenuKey::Cancel;
    default: return MenuKey::None;
  }
}

// Waits for a key and reduces an extended key to its scan code. Gives None
// when the key was taken meanwhile (by a trapped-key handler).
MenuKey readMenuKey(platform::Machine& machine) {
  machine.waitUntilKeyAvailable();
  const std::string key = machine.inkey();
  if (key.empty()) return MenuKey::None;
  return classify(static_cast<unsigned char>(key.size() == 2 ? key[1] : key[0]));
}

void showItems(platform::Machine& machine, const WindowRecord& window, const MenuParameters& menu) {
  for (int i = 1; i <= menu.MenuCount; ++i) {
    const std::string_view text = i < static_cast<int>(menu.MenuItem.size()) ? menu.MenuItem[i] : std::string_view{};
    QPRINTC(machine, window.row + i, window.col, window.col + window.width, text, window.attr);
  }
}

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
      case MenuKey::Cancel: MenuChoice = 0; return;
      case MenuKey::None: break;
    }
    wrapAround(MenuChoice, menu.MenuCount);
  }
}

}  // namespace stabcrit::toolbox
