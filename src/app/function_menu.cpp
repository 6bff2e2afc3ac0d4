/*
 * Fills in the Function menu, shows it and passes the choice to one of the caller's actions. Each
 * cycle prepares the menu afresh and repaints the whole screen before the popup opens. Who closes
 * the menu window, and whether before or after the action, depends on the item chosen. The endless
 * loop around the cycle is left only by an exception.
 */
#include "app/function_menu.h"

#include <array>

#include "code_page/code_page.h"
#include "platform/basic/basic_error.h"
#include "search/built_in_examples.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::app {
namespace {

using toolbox::COLORATTR;

constexpr int ItemSlots = 11;  // MenuItem 0..10
constexpr std::int16_t ItemCount = 9;

constexpr std::int16_t ItemOwnFunction = 6;
constexpr std::int16_t ItemRead = 7;
constexpr std::int16_t ItemSave = 8;
constexpr std::int16_t ItemEnd = 9;

// Items 1 to 5 are the built-in examples, whose texts the search keeps beside
// their formulas; these are items 6 to 9.
constexpr std::array<const char*, ItemEnd - ItemOwnFunction + 1> ActionItemTexts = {
    "В А Ш А  Ф У Н К Ц И Я ",
    "ЧИТАТЬ ИЗ ФАЙЛА",
    "ЗАПИСАТЬ В ФАЙЛ",
    "ЗАВЕРШИТЬ РАБОТУ",
};

void runIfSet(const std::function<void()>& action) {
  if (action) action();
}

[[noreturn]] void endTheWork(const MenuActions& actions) {
  // With no action set, the program ends here with ProgramEnd; an action that is set must not
  // return, since the menu has no state to go back to.
  if (!actions.endOfWork) throw platform::ProgramEnd{0};
  actions.endOfWork();
  throw platform::InternalError("the end-of-work action of the Function menu returned instead of ending the program");
}

}  // namespace

std::string functionMenuItem(int item) {
  if (item >= search::FirstExampleItem && item <= search::LastExampleItem)
    return std::string(search::exampleText(item));
  // Item 7 gives 7 - 6 = 1, the second text. Item 10 gives 4, past the four texts, and item 0
  // gives -6, so both come back empty.
  const int action = item - ItemOwnFunction;
  if (action < 0 || action >= static_cast<int>(ActionItemTexts.size())) return {};
  return platform::utf8ToCp866(ActionItemTexts[action]);
}

void prepareFunctionMenu(toolbox::MenuParameters& menu) {
  menu.MenuItem.assign(ItemSlots, std::string{});
  for (int i = 1; i < ItemSlots; ++i) menu.MenuItem[i] = functionMenuItem(i);
  menu.MenuCount = ItemCount;
  menu.MenuTitle = platform::utf8ToCp866("[ МЕНЮ Функция ]");
  menu.MenuRow = 7;
  menu.MenuCol = 5;
  menu.MenuWidth = 70;
  menu.MenuAttr = static_cast<std::int16_t>(COLORATTR(14, 1));
  // 625: only its low byte, blue on light grey, reaches the screen.
  menu.MenuHiAttr = static_cast<std::int16_t>(COLORATTR(1, 39));
  menu.MenuFrame = 2;
  menu.MenuShadow = 2;
  menu.MenuExplode = 0;
  menu.MenuDefault = ItemOwnFunction;
}

void runFunctionMenuCycle(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                          std::int16_t& MenuChoice, const MenuActions& actions) {
  prepareFunctionMenu(menu);
  toolbox::QFILL(machine, 1, 1, 25, 80, 32, COLORATTR(1, 7));
  toolbox::POPMENU(machine, windows, menu, MenuChoice);

  // Esc leaves 0 in MenuChoice and ends the work like item 9.
  if (MenuChoice == ItemSave) {
    runIfSet(actions.saveFile);
    windows.WCLOSE();
  } else if (MenuChoice == ItemEnd || MenuChoice == 0) {
    endTheWork(actions);
  } else if (MenuChoice == ItemRead) {
    // A readFile action takes over the open menu window, as this cycle does not close it
    // afterwards; only without an action is it closed here.
    if (actions.readFile) actions.readFile();
    else windows.WCLOSE();
  } else if (MenuChoice == ItemOwnFunction) {
    // Closed before the action, unlike for saving and the examples, so the user's own function
    // starts without the menu window on the stack.
    windows.WCLOSE();
    runIfSet(actions.ownFunction);
  } else {
    runIfSet(actions.example);
    windows.WCLOSE();
  }
}

void runFunctionMenu(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                     std::int16_t& MenuChoice, const MenuActions& actions) {
  for (;;) runFunctionMenuCycle(machine, windows, menu, MenuChoice, actions);
}

}  // namespace stabcrit::app
