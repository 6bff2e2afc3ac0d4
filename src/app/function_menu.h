#pragma once
// The Function menu cycle, the program's only loop: rebuild the menu, fill the
// screen, show the menu and run the chosen action, until the end of work.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine/machine.h"
#include "toolbox/pop_menu.h"
#include "toolbox/window_stack.h"

namespace stabcrit::app {

// The actions behind the menu items, supplied by the program. An empty hook
// makes its item come straight back to a new cycle. Every hook leaves the
// window stack as it found it, except `readFile`, which closes the menu window
// right after its file chooser returns.
struct MenuActions {
  std::function<void()> example;      // items 1-5, the example number is MenuChoice
  std::function<void()> ownFunction;  // item 6, runs after the menu window is closed
  std::function<void()> readFile;     // item 7, closes the menu window itself
  std::function<void()> saveFile;     // item 8
  std::function<void()> endOfWork;    // item 9 and Esc; must not return
};

// Item texts 1..10 in CP866 (item 10 is empty and never shown).
std::string functionMenuItem(int item);

// Sets the item list and the menu parameters as every cycle starts.
void prepareFunctionMenu(toolbox::MenuParameters& menu);

// One cycle: menu, choice, action; the menu window is closed exactly once.
void runFunctionMenuCycle(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                          std::int16_t& MenuChoice, const MenuActions& actions);

// Cycles until the end-of-work action ends the program; never returns normally.
[[noreturn]] void runFunctionMenu(platform::Machine& machine, toolbox::WindowStack& windows,
                                  toolbox::MenuParameters& menu, std::int16_t& MenuChoice, const MenuActions& actions);

}  // namespace stabcrit::app
