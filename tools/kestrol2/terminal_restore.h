#pragma once
// Gives the terminal back on every way out. The normal end goes through
// ncurses (endwin); every signal that ends the process goes through a
// handler that writes the terminfo strings undoing the editor's modes,
// restores the terminal modes saved before ncurses started, and ends the
// process with the same signal.
#include <termios.h>

#include <memory>
#include <optional>

#include "platform/fatal_signals/fatal_signals.h"

namespace stabcrit::kestrol2 {

class TerminalRestore {
 public:
  // Before ncurses changes anything: the terminal modes as they were found.
  TerminalRestore();

  // After ncurses has started (terminfo loaded): the strings for the handler,
  // and the handler itself, for as long as this lives.
  void guardSignals();

 private:
  std::optional<termios> modes_;
  std::unique_ptr<platform::FatalSignalGuard> guard_;
};

}  // namespace stabcrit::kestrol2
