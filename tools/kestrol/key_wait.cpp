#include "key_wait.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace stabcrit::kestrol {
namespace {

// The terminal state to restore. A signal handler can only reach it through a
// file-level variable; it is set only while the wait runs.
struct termios savedState;
volatile sig_atomic_t haveSavedState = 0;

void restoreAndExit(int signalNumber) {
  if (haveSavedState) tcsetattr(STDIN_FILENO, TCSANOW, &savedState);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

void waitForKeyOnTerminal() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedState) != 0) return;
  haveSavedState = 1;
  auto oldHangup = std::signal(SIGHUP, restoreAndExit);
  auto oldTerminate = std::signal(SIGTERM, restoreAndExit);
  struct termios raw = savedState;
  // Ctrl+C is a key like any other here, so the terminal is always restored.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) < 0) {
    }
    // Drop what else the key sent (an arrow or function key is several bytes,
    // written together). A short pause, then only what is already there: a
    // wait for more would swallow keys typed for whatever runs next.
    usleep(20000);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char rest[64];
    while (read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &savedState);
  haveSavedState = 0;
  std::signal(SIGHUP, oldHangup);
  std::signal(SIGTERM, oldTerminate);
}

}  // namespace stabcrit::kestrol
