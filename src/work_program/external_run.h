#pragma once
// The external run of the user's own function: work1.bas and bucl2.bas are
// joined into work.bas, the work-program runner samples fnu into data., and
// the numbers of data. become SampleValues.
#include "platform/machine/machine.h"
#include "state/program_variables.h"

namespace stabcrit::work_program {

// The result file the runner writes ("data.", the file DATA).
inline constexpr const char* ResultFileName = "data.";

// Runs the two commands on a black-on-black screen and reads the result file.
// A result file left by an earlier run is removed first, so a run that fails
// leaves no samples (SampleCount 0) instead of an earlier function's.
void externalRun(platform::Machine& machine, state::ProgramVariables& variables);

// Reads the numbers of the result file into SampleValues, at most
// SampleCapacity of them; a missing result file gives SampleCount 0.
void readResultFile(platform::Machine& machine, state::ProgramVariables& variables);

// Removes every host file that the DOS name of the result file stands for.
void removeResultFile();

}  // namespace stabcrit::work_program
