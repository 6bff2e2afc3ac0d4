#pragma once
// The pop-up menu on the shared menu parameters. The menu window stays open
// on return; the caller closes it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "toolbox/window_stack.h"

namespace stabcrit::toolbox {

struct MenuParameters {
  std::int16_t MenuRow = 0;
  std::int16_t MenuCol = 0;
  std::int16_t MenuCount = 0;
  std::int16_t MenuWidth = 0;
  std::int16_t MenuAttr = 0;
  std::int16_t MenuHiAttr = 0;
  std::int16_t MenuFrame = 0;
  std::int16_t MenuShadow = 0;
  std::int16_t MenuExplode = 0;
  std::string MenuTitle;
  std::vector<std::string> MenuItem;  // elements 1..MenuCount are shown
  std::int16_t MenuDefault = 0;
};

// `MenuChoice` (a program-wide variable) is the highlighted item on entry (0:
// take MenuDefault, or 1) and the chosen item on return, 0 after Esc.
void POPMENU(platform::Machine& machine, WindowStack& windows, const MenuParameters& menu, std::int16_t& MenuChoice);

}  // namespace stabcrit::toolbox
