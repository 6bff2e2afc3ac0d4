#include "terminal_restore.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace stabcrit::kestrol2 {
namespace {

// A signal handler can reach only static storage; this is the one place the
// editor keeps state outside its objects. Filled before the handlers exist.
struct SavedTerminal {
  bool haveModes = false;
  termios modes{};
  char undo[512] = {};
  std::size_t undoLength = 0;
};
SavedTerminal saved;

constexpr std::array<int, 4> HandledSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<const char*, 4> UndoCapabilities{"sgr0", "cnorm", "rmkx", "rmcup"};

void appendCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const std::size_t length = std::strlen(value);
  if (saved.undoLength + length >= sizeof saved.undo) return;
  std::memcpy(saved.undo + saved.undoLength, value, length);
  saved.undoLength += length;
}

extern "C" void restoreAndDie(int number) {
  // Only async-signal-safe calls from here on.
  if (saved.undoLength > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, saved.undo, saved.undoLength);
    (void)ignored;
  }
  if (saved.haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.modes);
  ::signal(number, SIG_DFL);
  ::raise(number);
}

}  // namespace

void saveTerminalModes() { saved.haveModes = ::tcgetattr(STDIN_FILENO, &saved.modes) == 0; }

void installRestoringSignalHandlers() {
  saved.undoLength = 0;
  for (const char* name : UndoCapabilities) appendCapability(name);
  struct sigaction action {};
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  for (int number : HandledSignals) sigaddset(&action.sa_mask, number);
  for (int number : HandledSignals) ::sigaction(number, &action, nullptr);
}

}  // namespace stabcrit::kestrol2
