#include "key_wait.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fatal_signals/fatal_signals.h"

namespace stabcrit::kestrol {

void waitForKeyOnTerminal() {
  termios saved{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  // A signal that ends the process during the wait puts the modes back first.
  const platform::FatalSignalGuard guard(STDOUT_FILENO, STDIN_FILENO, saved, {});
  termios raw = saved;
  // Ctrl+C is a key like any other here, so the terminal is always restored.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char byte = 0;
    // A closed terminal (EIO) ends the wait; only a signal restarts it.
    while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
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
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace stabcrit::kestrol
