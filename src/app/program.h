#pragma once
// The program object: everything that lives for the whole run, created once by
// main and passed by reference to the screens.
#include "platform/machine.h"
#include "state/program_variables.h"

namespace stabcrit::app {

struct Program {
  explicit Program(platform::Machine& machine) : machine(machine) {}

  platform::Machine& machine;
  state::ProgramVariables variables;
};

// Start-up, the Function menu cycle until the user ends the work, the end of work.
// Never returns normally: the end of work ends the program (ProgramEnd).
[[noreturn]] void runProgram(Program& program);

// Deletes the work files through the command processor and ends the program.
[[noreturn]] void endOfWork(Program& program);

}  // namespace stabcrit::app
