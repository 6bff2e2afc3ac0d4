#include "platform/fatal_signals/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace stabcrit::platform {
namespace {

constexpr std::size_t RestoreCapacity = 4096;
// The handler's own stack, for a signal that comes because the stack is used
// up (SIGSEGV on a stack overflow): the handler could not run on that one.
constexpr std::size_t AlternateStackSize = 64 * 1024;

// What the handler needs, in static storage (a handler reaches nothing else).
// The restore bytes are kept twice: a new set is written into the slot not in
// use and then made current, so a signal during the change sees one whole set.
struct FatalRestore {
  int outputFd = -1;
  int modesFd = -1;
  bool haveModes = false;
  termios modes{};
  char bytes[2][RestoreCapacity] = {};
  std::size_t length[2] = {0, 0};
  std::atomic<int> current{-1};  // the slot in use, -1 for none
  std::atomic<bool> armed{false};
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
  alignas(16) char alternateStack[AlternateStackSize] = {};
  bool ownStack = false;  // our stack is the thread's alternate stack
  stack_t previousStack{};
};
FatalRestore restore;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler may only use lock-free atomics");

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing more to give back
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

extern "C" void restoreAndEnd(int number) {
  if (restore.armed.load()) {
    if (const int slot = restore.current.load(); slot >= 0)
      writeAll(restore.outputFd, restore.bytes[slot], restore.length[slot]);
    if (restore.haveModes) ::tcsetattr(restore.modesFd, TCSANOW, &restore.modes);
  }
  // The signal's own default action ends the process: blocked while its
  // handler runs, it is let through as soon as it is raised.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(number, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::raise(number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Gives the thread our alternate stack, unless it has one already (a
// sanitizer's, say), which the handler then runs on.
void useAlternateStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = restore.alternateStack;
  ours.ss_size = sizeof restore.alternateStack;
  if (::sigaltstack(&ours, &restore.previousStack) == 0) restore.ownStack = true;
}

}  // namespace

std::vector<int> FatalSignalGuard::fatalSignals() {
  std::vector<int> signals{SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                           SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
  return signals;
}

FatalSignalGuard::FatalSignalGuard(int outputFd, int modesFd, const std::optional<termios>& modes,
                                   std::initializer_list<int> handledElsewhere) {
  restore.outputFd = outputFd;
  restore.modesFd = modesFd;
  restore.haveModes = modes.has_value();
  if (modes) restore.modes = *modes;
  restore.current.store(-1);
  restore.armed.store(true);
  useAlternateStack();
  const std::vector<int> signals = fatalSignals();
  struct sigaction action {};
  action.sa_handler = restoreAndEnd;
  action.sa_flags = SA_ONSTACK;
  // Every other fatal signal waits while one is handled: the terminal is given back once.
  sigemptyset(&action.sa_mask);
  for (int number : signals) sigaddset(&action.sa_mask, number);
  for (int number : signals) {
    if (std::find(handledElsewhere.begin(), handledElsewhere.end(), number) != handledElsewhere.end()) continue;
    struct sigaction before {};
    if (::sigaction(number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    if (::sigaction(number, &action, &restore.previous[number]) == 0) restore.installed[number] = true;
  }
}

FatalSignalGuard::~FatalSignalGuard() {
  restore.armed.store(false);
  for (int number = 1; number < NSIG; ++number) {
    if (!restore.installed[number]) continue;
    ::sigaction(number, &restore.previous[number], nullptr);
    restore.installed[number] = false;
  }
  if (restore.ownStack) ::sigaltstack(&restore.previousStack, nullptr);
  restore.ownStack = false;
  restore.current.store(-1);
}

void FatalSignalGuard::setRestoreBytes(std::string_view bytes) {
  const int slot = restore.current.load() == 0 ? 1 : 0;
  const std::size_t length = std::min(bytes.size(), RestoreCapacity);
  std::memcpy(restore.bytes[slot], bytes.data(), length);
  restore.length[slot] = length;
  restore.current.store(slot);
}

}  // namespace stabcrit::platform
