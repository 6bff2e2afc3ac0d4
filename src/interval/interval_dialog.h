#pragma once
// The interval dialog: three masked fields "#.####" for Xmin, Xmax and the
// step, decoded into Xmin, Xmax and Step. There is no way to cancel it and
// nothing is validated (Xmin may exceed Xmax, the step may be 0).
#include "input/key_constants.h"
#include "platform/machine/machine.h"
#include "state/program_variables.h"
#include "toolbox/window_stack.h"

namespace stabcrit::interval {

// The form for the built-in examples: the fields start from the texts of the
// previous dialog (empty before the first one); no file is written.
void intervalDialogExample(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                           state::ProgramVariables& variables);

// The form for the user's own function: the fields start from "0", "628" and
// "001" (0, 6.28 and 0.01); afterwards work1.bas is written from the interval
// and TranslatedText.
void intervalDialogOwnFunction(platform::Machine& machine, toolbox::WindowStack& windows,
                               const input::KeyConstants& keys, state::ProgramVariables& variables);

}  // namespace stabcrit::interval
