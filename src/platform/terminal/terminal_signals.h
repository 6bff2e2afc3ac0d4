#pragma once
// The signals that concern the terminal display: SIGINT (Ctrl+C from outside
// the raw keyboard), SIGTERM and SIGHUP (the program must end and give the
// terminal back), SIGWINCH (the window changed size) and SIGTSTP (stopped
// from outside: the terminal is given back first). Each is turned into
// a byte on a pipe, so the display's poll() wakes up and handles it in the
// program's own flow, never inside the handler.
#include <csignal>
#include <vector>

namespace stabcrit::platform {

class TerminalSignals {
 public:
  // Installs the handlers; the previous ones come back when this is destroyed.
  // Only one instance may exist at a time (a signal handler has no context
  // other than a global).
  TerminalSignals();
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Readable when a signal has arrived.
  int fd() const { return readFd_; }
  // The signals that arrived since the last call, in order; never blocks.
  std::vector<int> take();

  // Stops the process as SIGTSTP would have, and returns once it continues.
  void stopProcess();

 private:
  static constexpr int Watched[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};
  static constexpr int WatchedCount = 5;
  int readFd_ = -1;
  int writeFd_ = -1;
  struct sigaction previous_[WatchedCount] = {};
};

}  // namespace stabcrit::platform
