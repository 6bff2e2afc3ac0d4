#pragma once
// The terminal given back when a signal ends the process. A signal whose
// default action ends the process (SIGQUIT, SIGABRT, SIGSEGV, SIGUSR1, SIGALRM,
// ...) would leave the terminal raw, in keypad mode, with the cursor hidden
// and the program's colours on. The handler installed here writes bytes
// prepared in advance (the undoing sequences), puts the saved terminal modes
// back and ends the process by the same signal at its default action, so that
// whoever waits sees the signal's own status. In the handler only
// async-signal-safe calls run: write, tcsetattr, sigaction, sigprocmask, raise.
// The handler runs on an alternate stack of its own, so that a stack overflow
// (SIGSEGV with no stack left) gives the terminal back too; that stack is the
// one of the thread that makes the guard, the program's only thread.
#include <termios.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace stabcrit::platform {

class FatalSignalGuard {
 public:
  // Catches every signal whose default action ends the process and that can
  // be caught, except `handledElsewhere` (those the program turns into an
  // orderly end of its own) and those ignored when the guard is made (nohup's
  // SIGHUP stays ignored). On such a signal the restore bytes go to
  // `outputFd` and `modes`, when there are any, are put back on `modesFd`.
  // Only one guard may live at a time: a handler reaches nothing but static
  // storage.
  FatalSignalGuard(int outputFd, int modesFd, const std::optional<termios>& modes,
                   std::initializer_list<int> handledElsewhere);
  // The previous actions come back; a signal then does what it did before.
  ~FatalSignalGuard();
  FatalSignalGuard(const FatalSignalGuard&) = delete;
  FatalSignalGuard& operator=(const FatalSignalGuard&) = delete;

  // The bytes written before the modes are put back (at most 4 KiB; longer
  // ones are cut). May be replaced at any time: a signal meanwhile writes
  // either the old bytes or the new ones, whole.
  void setRestoreBytes(std::string_view bytes);

  // Every signal whose default action ends the process and that can be
  // caught, real-time signals included.
  static std::vector<int> fatalSignals();
};

}  // namespace stabcrit::platform
