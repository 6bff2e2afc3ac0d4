#pragma once
// The flow of the Function menu item 6, the user's own function: the
// new-function screen and editor (F1 armed from then on with the legend),
// then, when a function was entered, the interval dialog with work1.bas, the
// external run and the results screen.
#include "input/key_constants.h"
#include "platform/machine/machine.h"
#include "search/bracket_search.h"
#include "state/program_variables.h"
#include "toolbox/window_stack.h"

namespace stabcrit::app {

// Runs after the menu cycle has closed its window; leaves the window stack as
// it found it. Returns at once after the editor when TranslatedText is empty.
// The machine and the window stack must outlive the run: the F1 handler armed
// here keeps references to them.
void runOwnFunction(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                    state::ProgramVariables& variables, search::RootTables& roots);

}  // namespace stabcrit::app
