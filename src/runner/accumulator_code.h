#pragma once
// The steps of the accumulator machine for an expression's straight-line code.
//
// Extended-precision values live in the x87 registers of the processor, and a
// value written to memory and read back at once waits many cycles for the
// write: so the machine keeps the value of each step in one accumulator, which
// the compiler holds in a register, and the next step works on it. Only a
// value that a later step needs again goes to a slot of the frame. Constants,
// variables and parameters are operands of the step that uses them.
#include "runner/program.h"

namespace stabcrit::runner {

// Fills expression.steps, callArguments and slots from its code and result.
// Instructions the result does not depend on get no steps.
void compileSteps(Expression& expression);

}  // namespace stabcrit::runner
