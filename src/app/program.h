#pragma once
// The program object: everything that lives for the whole run, created once by
// main and passed by reference to the screens.
#include "files/function_files.h"
#include "input/key_constants.h"
#include "platform/machine/machine.h"
#include "search/bracket_search.h"
#include "state/program_variables.h"
#include "toolbox/pop_menu.h"
#include "toolbox/window_stack.h"

namespace stabcrit::app {

struct Program {
  explicit Program(platform::Machine& machine) : machine(machine), windows(machine) {}

  platform::Machine& machine;
  state::ProgramVariables variables;
  toolbox::WindowStack windows;
  toolbox::MenuParameters menu;
  input::KeyConstants keys;
  search::RootTables roots;
  files::FileMenuState fileMenu;
};

// Start-up, the Function menu cycle until the user ends the work, the end of work.
// Never returns normally: the end of work ends the program (ProgramEnd).
[[noreturn]] void runProgram(Program& program);

// Deletes the work files through the command processor and ends the program.
[[noreturn]] void endOfWork(Program& program);

}  // namespace stabcrit::app
