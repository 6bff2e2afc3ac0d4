#pragma once
// The terminal display: the program's screens drawn in the user's terminal.
#include <memory>
#include <string>

#include "platform/display.h"

namespace stabcrit::platform {

// Takes over the controlling terminal (stdin and stdout must be a terminal).
// Returns nullptr and says why in `problem` when that is not possible.
std::unique_ptr<Display> makeTerminalDisplay(std::string& problem);

}  // namespace stabcrit::platform
