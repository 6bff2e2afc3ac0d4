#pragma once
// The flow of the Function menu items 1 to 5: the interval dialog, the
// program's own sampling of the example, the results screen.
#include "input/key_constants.h"
#include "platform/machine/machine.h"
#include "search/bracket_search.h"
#include "state/program_variables.h"
#include "toolbox/window_stack.h"

namespace stabcrit::app {

// Runs example MenuChoice (1..5). Every window it opens is closed again; the
// menu window the cycle left open stays for the cycle to close.
void runExample(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                state::ProgramVariables& variables, search::RootTables& roots);

}  // namespace stabcrit::app
