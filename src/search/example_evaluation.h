#pragma once
// The program's own evaluation of a built-in example: samples example
// MenuChoice (1..5) over Xmin..Xmax by Step into SampleValues and SampleCount
// inside a small progress window, then waits for a key before the graph.
#include "platform/machine/machine.h"
#include "state/program_variables.h"
#include "toolbox/window_stack.h"

namespace stabcrit::search {

// Sampling stops when the table of 5,001 samples is full (a step of 0, or one
// too small for the interval). The window is closed on return.
void evaluateExample(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables);

}  // namespace stabcrit::search
