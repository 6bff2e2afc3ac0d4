#include "app/function_menu.h"

#include <array>

#include "code_page/code_page.h"
#include "platform/basic/basic_error.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::app {
namespace {

using toolbox::COLORATTR;

constexpr int ItemSlots = 11;  // MenuItem 0..10
constexpr std::int16_t ItemCount = 9;

// Items 1 and 5 are the same example on purpose: both run the same function.
constexpr std::array<const char*, ItemSlots> ItemTexts = {
    "",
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

constexpr std::int16_t ItemOwnFunction = 6;
constexpr std::int16_t ItemRead = 7;
constexpr std::int16_t ItemSave = 8;
constexpr std::int16_t ItemEnd = 9;

void runIfSet(const std::function<void()>& action) {
  if (action) action();
}

[[noreturn]] void endTheWork(const MenuActions& actions) {
  if (!actions.endOfWork) throw platform::ProgramEnd{0};
  actions.endOfWork();
  throw platform::InternalError("the end-of-work action of the Function menu returned instead of ending the program");
}

}  // namespace

std::string functionMenuItem(int item) {
  if (item < 0 || item >= ItemSlots) return {};
  return platform::utf8ToCp866(ItemTexts[item]);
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
    if (actions.readFile) actions.readFile();
    else windows.WCLOSE();
  } else if (MenuChoice == ItemOwnFunction) {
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
