#pragma once
// COPY as DOS did it, for what the system's command lines need:
//   COPY source destination       the bytes of source (binary)
//   COPY a + b [+ ...] destination a, b ... joined in ASCII mode: each source
//                                  up to its first character 26, then one 26
// /A and /B choose ASCII or binary for the whole command, /V is accepted.
// A source missing from the current directory is looked for in the program's
// data directory, as the DOS APPEND command made DOS do. The destination is
// replaced through a temporary file and a rename, so a failed copy leaves it
// as it was. Prints the DOS messages and the "file(s) copied" line.
#include <string>
#include <vector>

namespace stabcrit::doscmd {

// The arguments of COPY as dosArguments gives them (CP866). Returns the exit status.
int copyCommand(const std::vector<std::string>& arguments);

}  // namespace stabcrit::doscmd
