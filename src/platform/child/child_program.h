#pragma once
// The command-processor run: COMSPEC /C <command line> in a pseudo-terminal
// whose output lands, through libvterm, on the machine's text cells from the
// machine's cursor on; keystrokes from the display go to the child.
#include <string_view>

namespace stabcrit::platform {

class Machine;

// Runs the command and waits for it to end. A COMSPEC that is missing or empty
// falls back to the bundled doscmd; a command processor that cannot be started
// is error 53 when there is no such program, 75 when it cannot be run.
void runChildProgram(Machine& machine, std::string_view commandLine);

}  // namespace stabcrit::platform
