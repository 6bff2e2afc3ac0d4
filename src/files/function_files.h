#pragma once
// The two Function-menu actions that keep functions in named function files
// (*.DAT): "ЗАПИСАТЬ В ФАЙЛ" copies the working file DAT. to a name the user
// types; "ЧИТАТЬ ИЗ ФАЙЛА" lets the user pick a function file in the File menu
// and copies it over DAT., its first line becoming FunctionText. Both are
// plain file copies: nothing past the first line is ever read.
#include "files/directory_routines.h"
#include "files/file_chooser.h"
#include "platform/machine/machine.h"
#include "state/program_variables.h"
#include "toolbox/pop_menu.h"
#include "toolbox/window_stack.h"

namespace stabcrit::files {

// Program-wide state of the File menu, owned by the program object.
struct FileMenuState {
  DirectoryState directory;
  ChooserParameters chooser;
};

// Menu item 8. Opens and closes its own window; the menu window stays for
// the Function menu cycle to close. A name that is not a plain file name of
// the current directory, or a copy that fails, is reported in the save window
// and nothing is changed.
void saveFunctionFile(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables);

// Menu item 7. Closes the menu window itself, right after the chooser. A
// chosen file that cannot be read, or that is empty, is reported and DAT.
// and FunctionText stay as they were.
void readFunctionFile(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                      state::ProgramVariables& variables, FileMenuState& files);

}  // namespace stabcrit::files
