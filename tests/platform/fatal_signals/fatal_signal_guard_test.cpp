// The fatal-signal guard in a child process with a pseudo-terminal, as a
// program with its terminal in raw mode has it: the signal must leave the
// restore bytes on the terminal, its modes as they were, and end the process
// by that very signal; a signal ignored when the guard is made stays ignored.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/fatal_signals/fatal_signals.h"

using stabcrit::platform::FatalSignalGuard;

namespace {

const std::string RestoreBytes = "\x1b[?25h<terminal given back>";

// How a child under the guard ended, what reached its terminal, and whether
// the terminal's line mode and echo came back.
struct GuardedEnd {
  bool signalled = false;
  int number = 0;  // the signal, or the exit status
  std::string written;
  bool modesBack = false;
};

// Runs `body` in a child process whose standard terminal is a new
// pseudo-terminal put into raw mode after the guard was made with its modes.
// `before` runs first (in the child, before the guard).
GuardedEnd runGuarded(const std::function<void()>& before, const std::function<void()>& body) {
  int master = -1, slave = -1;
  GuardedEnd end;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return end;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(master);
    const rlimit noCore{0, 0};  // the signal's end leaves no core file behind
    ::setrlimit(RLIMIT_CORE, &noCore);
    before();
    termios cooked{};
    ::tcgetattr(slave, &cooked);
    FatalSignalGuard guard(slave, slave, cooked, {});
    guard.setRestoreBytes(RestoreBytes);
    termios raw = cooked;
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    body();
    ::_exit(0);
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  end.signalled = WIFSIGNALED(raw);
  end.number = end.signalled ? WTERMSIG(raw) : WEXITSTATUS(raw);
  char buffer[256];
  for (pollfd ready{master, POLLIN, 0}; ::poll(&ready, 1, 0) > 0;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    end.written.append(buffer, static_cast<std::size_t>(n));
  }
  termios now{};
  end.modesBack = ::tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) && (now.c_lflag & ECHO);
  ::close(slave);
  ::close(master);
  return end;
}

volatile int deepest = -1;  // never reached: only keeps the recursion from being seen as endless

[[gnu::noinline]] int overflowStack(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == deepest) return frame[0];
  return overflowStack(depth + 1) + frame[0];
}

TEST(FatalSignalGuard, AStackOverflowStillGivesTheTerminalBackAndEndsBySigsegv) {
  const GuardedEnd end = runGuarded(
      [] {
        // A small stack is used up sooner.
        const rlimit small{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_STACK, &small);
      },
      [] { overflowStack(0); });
  EXPECT_TRUE(end.signalled) << "status " << end.number;
  EXPECT_EQ(end.number, SIGSEGV);
  EXPECT_NE(end.written.find(RestoreBytes), std::string::npos) << "written: " << end.written;
  EXPECT_TRUE(end.modesBack);
}

TEST(FatalSignalGuard, ASignalIgnoredWhenTheGuardIsMadeStaysIgnored) {
  struct Case {
    const char* what;
    bool ignoredAtStart;
  };
  for (const Case& c : {Case{"SIGHUP ignored, as under nohup", true}, Case{"SIGHUP at its default", false}}) {
    const GuardedEnd end = runGuarded(
        [&] {
          if (c.ignoredAtStart) ::signal(SIGHUP, SIG_IGN);
        },
        [] { ::raise(SIGHUP); });
    if (c.ignoredAtStart) {
      EXPECT_FALSE(end.signalled) << c.what << ": ended by signal " << end.number;
      EXPECT_EQ(end.number, 0) << c.what;
      EXPECT_EQ(end.written, "") << c.what << ": the terminal was given back while the program went on";
    } else {
      EXPECT_TRUE(end.signalled && end.number == SIGHUP) << c.what << ": " << end.number;
      EXPECT_NE(end.written.find(RestoreBytes), std::string::npos) << c.what;
      EXPECT_TRUE(end.modesBack) << c.what;
    }
  }
}

}  // namespace
