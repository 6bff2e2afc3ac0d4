#pragma once
// The key press the runner waits for after an error, so that its message
// stays readable on the terminal before the program goes on.

namespace stabcrit::kestrol {

// When standard input is a terminal, waits for one key press without echo
// (the rest of a key's escape sequence is dropped) and restores the terminal.
// Otherwise returns at once.
void waitForKeyOnTerminal();

}  // namespace stabcrit::kestrol
