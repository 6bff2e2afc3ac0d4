#pragma once
// Gives the terminal back on every way out. The normal end goes through
// ncurses (endwin); SIGTERM, SIGHUP, SIGINT and SIGQUIT go through a handler
// that writes the terminfo strings undoing the editor's modes, restores the
// terminal modes saved before ncurses started, and ends the process with the
// same signal.
namespace stabcrit::kestrol2 {

// Before ncurses changes anything: the terminal modes as they were found.
void saveTerminalModes();

// After ncurses has started (terminfo loaded): the strings for the handler,
// and the handlers themselves.
void installRestoringSignalHandlers();

}  // namespace stabcrit::kestrol2
