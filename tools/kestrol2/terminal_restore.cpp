#include "terminal_restore.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <string>

namespace stabcrit::kestrol2 {
namespace {

// Colours, cursor, keypad and the alternate screen, in that order.
constexpr std::array<const char*, 4> UndoCapabilities{"sgr0", "cnorm", "rmkx", "rmcup"};

std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

}  // namespace

TerminalRestore::TerminalRestore() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) modes_ = modes;
}

void TerminalRestore::guardSignals() {
  // A CAN first cuts short any escape sequence the signal interrupted.
  std::string undo = "\x18";
  for (const char* name : UndoCapabilities) undo += capability(name);
  guard_ =
      std::make_unique<platform::FatalSignalGuard>(STDOUT_FILENO, STDIN_FILENO, modes_, std::initializer_list<int>{});
  guard_->setRestoreBytes(undo);
}

}  // namespace stabcrit::kestrol2
