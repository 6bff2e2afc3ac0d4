#pragma once

namespace stabcrit::kestrol {

// When standard input is a terminal, waits for one key press without echo
// (the rest of a key's escape sequence is dropped) and restores the terminal.
// Otherwise returns at once.
void waitForKeyOnTerminal();

}  // namespace stabcrit::kestrol
