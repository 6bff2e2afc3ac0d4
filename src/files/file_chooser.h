#pragma once
// The file chooser: a scrolling variant of the pop-up menu over NameList. Up
// to MenuCount names show at a time, the name under the bar is repeated in a
// label on the bottom frame, and the list scrolls when the bar is pushed past
// the first or last visible row. It never wraps around.
#include <cstdint>
#include <string>

#include "files/directory_routines.h"
#include "platform/machine/machine.h"
#include "toolbox/pop_menu.h"
#include "toolbox/window_stack.h"

namespace stabcrit::files {

// The chooser's own parameters; the shared ones (MenuTitle, MenuCount,
// MenuItem, MenuDefault) are the menu parameters, MenuChoice a program-wide variable.
struct ChooserParameters {
  std::int16_t ChooserRow = 0;
  std::int16_t ChooserCol = 0;
  std::int16_t ChooserWidth = 0;
  std::int16_t ChooserAttr = 0;
  std::int16_t ChooserHiAttr = 0;
  std::int16_t ChooserFrame = 0;
  std::int16_t ChooserShadow = 0;
  std::int16_t ChooserExplode = 0;
};

// Opens its window, lets the user move the bar and closes the window again.
// Enter: FileName := the 12-character entry under the bar. Esc: MenuChoice
// := 0 and FileName := empty. MenuItem holds the last visible page on return.
void FileChooser(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                 std::int16_t& MenuChoice, const ChooserParameters& chooser, const DirectoryState& directory,
                 std::string& FileName);

}  // namespace stabcrit::files
