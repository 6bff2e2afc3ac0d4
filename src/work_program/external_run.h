#pragma once
// The external run of the user's own function: work1.bas and bucl2.bas are
// joined into work.bas, the work-program runner samples fnu into data., and
// the numbers of data. become SampleValues.
#include <string>

#include "platform/machine/machine.h"
#include "state/program_variables.h"
#include "toolbox/window_stack.h"

namespace stabcrit::work_program {

// The result file the runner writes ("data.", the file DATA).
inline constexpr const char* ResultFileName = "data.";

// Runs the two commands on a black-on-black screen and reads the result file.
// A result file left by an earlier run is removed first, so a run that fails
// leaves no samples (SampleCount 0) instead of an earlier function's. A result
// file that is not a regular file (a directory the runner could not replace)
// is named in a window that waits for a key.
void externalRun(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables);

// Reads the numbers of the result file into SampleValues, at most
// SampleCapacity of them, streaming; a missing result file gives SampleCount 0.
// One that is not a regular file (a FIFO, a device, a directory) is not read,
// never waited on: SampleCount 0 and `refusal` says why (CP866).
void readResultFile(platform::Machine& machine, state::ProgramVariables& variables, std::string* refusal = nullptr);

// Removes every entry but a directory that the DOS name of the result file
// stands for: a file left by an earlier run, and anything someone left under
// the program's scratch name (a link is removed itself, a FIFO unopened).
void removeResultFile();

}  // namespace stabcrit::work_program
