#include "platform/child/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "code_page/code_page.h"
#include "platform/basic/basic_error.h"
#include "platform/child/vterm_screen.h"
#include "platform/dos/program_lookup.h"
#include "platform/machine/machine.h"

extern char** environ;

namespace stabcrit::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A child that has printed nothing for this long, with none of its processes
// running, is taken to be waiting for a key (the headless display hands out
// scripted keys only then).
constexpr milliseconds QuietBeforeKey{100};
// How long a hung-up child may take to end before it is killed.
constexpr milliseconds HangupGrace{300};
// After the child has ended, how long a descendant holding its terminal open
// may keep printing before we stop listening.
constexpr milliseconds DrainAfterExit{200};
// The longest poll when the child's end cannot be waited for on a descriptor
// (a kernel without pidfds), or when the display must be asked now and again.
constexpr int PollSliceMs = 50;
// After the child printed, the display is asked once more after this long, a
// little more than a frame at the displays' rate of about 60 a second: a frame
// it held back for that rate goes out then.
constexpr milliseconds FrameSettle{20};
constexpr std::size_t ReadChunk = 4096;
constexpr int ReadsPerPass = 16;
constexpr int HangupStatus = 1;  // as the machine ends on a hang-up

const char* const Service = "command processor run";

std::string errnoText(int number) { return std::strerror(number); }

// What the child sends back through its error pipe when it could not become
// the command processor; nothing arrives when the exec succeeded.
struct StartFailure {
  enum Step : int { TerminalSetUp = 1, Exec = 2 };
  int step = 0;
  int number = 0;  // errno
};

// The error of a failed start. A failed exec is the file error of the
// program: 53 when there is no such program, 75 when there is one that cannot
// be run (no permission to execute, a directory, not a program); anything
// else is error 5.
int startFailureError(const StartFailure& failure) {
  if (failure.step != StartFailure::Exec) return error::IllegalFunctionCall;
  return failure.number == ENOENT || failure.number == ENOTDIR ? error::FileNotFound : error::AccessDenied;
}

// The argument vector and environment of the child, built before the fork so
// that the child only has to call execve. argv and envp point into the
// strings, so an image is never copied (a move keeps the strings in place).
struct ExecImage {
  ExecImage() = default;
  ExecImage(const ExecImage&) = delete;
  ExecImage& operator=(const ExecImage&) = delete;
  ExecImage(ExecImage&&) = default;

  // For messages: where the command processor's name came from.
  std::string origin;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;

  void seal() {
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
};

bool isVariable(const char* entry, std::string_view name) {
  return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

ExecImage buildExecImage(const CommandProcessor& processor, std::string_view commandLine, int rows) {
  ExecImage image;
  // The whole command line is one argument: the command processor splits it
  // by its own (DOS) rules.
  image.origin = processor.bundled ? "the bundled doscmd" : "COMSPEC";
  image.arguments = {processor.path, "/C", std::string(commandLine)};
  static constexpr std::string_view Replaced[] = {"LANG", "LC_ALL", "TERM", "COLUMNS", "LINES"};
  for (char** entry = environ; entry && *entry; ++entry) {
    bool replaced = false;
    for (std::string_view name : Replaced) replaced = replaced || isVariable(*entry, name);
    if (!replaced) image.environment.emplace_back(*entry);
  }
  image.environment.emplace_back("LANG=C.UTF-8");
  image.environment.emplace_back("LC_ALL=C.UTF-8");
  image.environment.emplace_back("TERM=xterm");
  image.environment.emplace_back("COLUMNS=" + std::to_string(Machine::Columns));
  image.environment.emplace_back("LINES=" + std::to_string(rows));
  if (processor.bundled) image.environment.emplace_back("COMSPEC=" + processor.path);
  image.seal();
  return image;
}

// The child tells the parent why it could not become the command processor.
[[noreturn]] void reportStartFailure(int errorPipe, StartFailure::Step step) {
  const StartFailure failure{step, errno};
  [[maybe_unused]] ssize_t written = ::write(errorPipe, &failure, sizeof failure);
  _exit(127);
}

// Runs in the forked child only: nothing here may allocate or lock.
[[noreturn]] void becomeCommandProcessor(int slave, int errorPipe, const ExecImage& image) {
  if (login_tty(slave) < 0) reportStartFailure(errorPipe, StartFailure::TerminalSetUp);
  // Only the terminal and the error pipe go on; the pipe closes itself at exec.
  if (errorPipe != 3) {
    if (dup2(errorPipe, 3) < 0) reportStartFailure(errorPipe, StartFailure::TerminalSetUp);
    errorPipe = 3;
    fcntl(errorPipe, F_SETFD, FD_CLOEXEC);
  }
  close_range(4, ~0U, 0);
  // Ignored signals and the signal mask survive exec; the child starts clean.
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(image.argv[0], image.argv.data(), image.envp.data());
  reportStartFailure(errorPipe, StartFailure::Exec);
}

// Whether any process of the child's tree is on a processor or in an
// uninterruptible wait, read from /proc. A tree whose processes all sleep is
// waiting for something, most likely a key.
bool processState(pid_t pid, char& state) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  state = line[close + 2];
  return true;
}

bool processTreeRunning(pid_t root) {
  constexpr int MaxProcesses = 64;
  std::vector<pid_t> pending{root};
  for (int seen = 0; !pending.empty() && seen < MaxProcesses; ++seen) {
    const pid_t pid = pending.back();
    pending.pop_back();
    char state = '?';
    if (processState(pid, state) && (state == 'R' || state == 'D')) return true;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child = 0; children >> child;) pending.push_back(child);
  }
  return false;
}

// The command processor in its pseudo-terminal. The destructor hangs up and
// reaps a child that is still there, however the run is left.
class PseudoTerminalChild {
 public:
  enum class ReadResult { Data, Nothing, Closed };

  PseudoTerminalChild(const ExecImage& image, int rows) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(Machine::Columns);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) < 0)
      throw BasicError(error::IllegalFunctionCall, std::string(Service) + ": no pseudo-terminal: " + errnoText(errno));
    // Children speak UTF-8: let the line editor erase whole characters.
    struct termios modes {};
    if (tcgetattr(slave, &modes) == 0) {
      modes.c_iflag |= IUTF8;
      tcsetattr(slave, TCSANOW, &modes);
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) < 0) {
      const int number = errno;
      close(slave);
      closeMaster();
      throw BasicError(error::IllegalFunctionCall, std::string(Service) + ": " + errnoText(number));
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      close(errorPipe[0]);
      becomeCommandProcessor(slave, errorPipe[1], image);
    }
    const int forkError = errno;
    close(slave);
    close(errorPipe[1]);
    if (pid_ < 0) {
      close(errorPipe[0]);
      closeMaster();
      throw BasicError(error::IllegalFunctionCall, std::string(Service) + ": cannot start " + image.arguments[0] +
                                                       " (" + image.origin + "): " + errnoText(forkError));
    }
    // The child's end wakes a poll on this descriptor; without one (an old
    // kernel) the end is looked for now and again.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    const std::optional<StartFailure> failure = readStartFailure(errorPipe[0]);
    close(errorPipe[0]);
    if (failure) {
      waitForEnd();
      closeMaster();
      throw BasicError(startFailureError(*failure), std::string(Service) + ": cannot start " + image.arguments[0] +
                                                        " (" + image.origin + "): " + errnoText(failure->number));
    }
  }

  ~PseudoTerminalChild() {
    stop();
    closeMaster();
    if (pidFd_ >= 0) close(pidFd_);
  }

  PseudoTerminalChild(const PseudoTerminalChild&) = delete;
  PseudoTerminalChild& operator=(const PseudoTerminalChild&) = delete;

  int master() const { return master_; }
  pid_t pid() const { return pid_; }
  // Readable once the child has ended; -1 when there is no such descriptor.
  int endFd() const { return pidFd_; }
  bool reaped() const { return reaped_; }

  // Appends what the child printed and is ready; Closed once every holder of
  // the terminal has closed it (the read gives EIO) and all was read.
  ReadResult read(std::string& into) {
    char buffer[ReadChunk];
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count > 0) {
      into.append(buffer, static_cast<std::size_t>(count));
      return ReadResult::Data;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return ReadResult::Nothing;
    return ReadResult::Closed;
  }

  // Keys are few; a child that reads none of them for a while loses the rest
  // rather than stopping us.
  void write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t count = ::write(master_, bytes.data(), bytes.size());
      if (count > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && errno == EAGAIN) {
        pollfd ready{master_, POLLOUT, 0};
        if (poll(&ready, 1, 100) > 0) continue;
      }
      return;
    }
  }

  // True once the child has ended and was reaped; does not wait.
  bool reap() {
    if (reaped_) return true;
    int status = 0;
    const pid_t result = waitpid(pid_, &status, WNOHANG);
    if (result == pid_ || (result < 0 && errno == ECHILD)) reaped_ = true;
    return reaped_;
  }

  // Hangs the child's process group up, kills it after a short grace, reaps it.
  void stop() {
    if (pid_ <= 0 || reaped_) return;
    signalGroup(SIGHUP);
    signalGroup(SIGCONT);
    for (const auto deadline = Clock::now() + HangupGrace; Clock::now() < deadline;) {
      if (reap()) return;
      sleepUntilEnd(std::min(milliseconds(10), std::chrono::duration_cast<milliseconds>(deadline - Clock::now())));
    }
    signalGroup(SIGKILL);
    waitForEnd();
  }

  // Descendants that outlived the command processor and still hold its terminal.
  void hangUpDescendants() { kill(-pid_, SIGHUP); }

 private:
  // Blocks until the child has exec'd (the pipe closes at exec) or said why not.
  static std::optional<StartFailure> readStartFailure(int pipe) {
    StartFailure failure;
    for (;;) {
      const ssize_t count = ::read(pipe, &failure, sizeof failure);
      if (count < 0 && errno == EINTR) continue;
      if (count == static_cast<ssize_t>(sizeof failure)) return failure;
      return std::nullopt;
    }
  }

  // Sleeps until the child has ended, at most `longest`.
  void sleepUntilEnd(milliseconds longest) const {
    if (pidFd_ < 0) {
      std::this_thread::sleep_for(longest);
      return;
    }
    pollfd end{pidFd_, POLLIN, 0};
    poll(&end, 1, static_cast<int>(std::max<long>(0, longest.count())));
  }

  void signalGroup(int number) {
    // The child leads its own session and group; should the group be gone,
    // the process itself.
    if (kill(-pid_, number) < 0) kill(pid_, number);
  }

  void waitForEnd() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int pidFd_ = -1;
  bool reaped_ = false;
};

// The loop of one run: the child's output onto the screen, the display's input
// to the child, until the child has ended and its output is all read. With a
// display that has descriptors and a child whose end has one, the loop sleeps
// in poll until the child prints, ends or the display has input: no timeout
// wakes it while a child waits. A display without descriptors (the headless
// one, which hands out a scripted key only when the child waits for one) is
// asked at least every 50 ms.
class ChildRun {
 public:
  ChildRun(Machine& machine, PseudoTerminalChild& child, VtermScreen& screen)
      : machine_(machine),
        child_(child),
        screen_(screen),
        displayFds_(machine.display().inputFds()),
        lastActivity_(Clock::now()) {}

  void run() {
    int timeoutMs = 0;
    for (;;) {
      const bool askDisplay = waitForActivity(timeoutMs);
      const bool printed = readOutput();
      if (finished()) return;
      if (askDisplay) {
        handleEvents(machine_.display().waitInput(machine_, 0, childWaitsForKey()));
        if (frameDue_ && Clock::now() >= *frameDue_) frameDue_.reset();
      }
      if (printed) {
        machine_.presentNow();
        frameDue_ = Clock::now() + FrameSettle;
      }
      timeoutMs = nextTimeout();
    }
  }

 private:
  // Polls the terminal, the child's end and the display's input together.
  // True when the display should be asked for input: it has some, it has no
  // descriptor to poll, or the wait ran out (a frame held back for the frame
  // rate goes out when the display is asked).
  bool waitForActivity(int timeoutMs) {
    std::vector<pollfd> fds;
    int terminalSlot = -1;
    if (!outputClosed_) {
      terminalSlot = static_cast<int>(fds.size());
      fds.push_back({child_.master(), POLLIN, 0});
    }
    if (!child_.reaped() && child_.endFd() >= 0) fds.push_back({child_.endFd(), POLLIN, 0});
    const std::size_t firstDisplaySlot = fds.size();
    for (int fd : displayFds_) fds.push_back({fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0) return false;  // a signal: look again (the display's own descriptor says which)
    terminalReady_ = ready > 0 && terminalSlot >= 0 && fds[static_cast<std::size_t>(terminalSlot)].revents != 0;
    if (ready == 0 || displayFds_.empty()) return true;
    for (std::size_t slot = firstDisplaySlot; slot < fds.size(); ++slot)
      if (fds[slot].revents != 0) return true;
    return false;
  }

  bool readOutput() {
    if (outputClosed_ || !terminalReady_) return false;
    terminalReady_ = false;
    std::string output;
    for (int pass = 0; pass < ReadsPerPass; ++pass) {
      const auto result = child_.read(output);
      if (result == PseudoTerminalChild::ReadResult::Nothing) break;
      if (result == PseudoTerminalChild::ReadResult::Closed) {
        outputClosed_ = true;
        break;
      }
    }
    if (output.empty()) return false;
    screen_.write(output);
    lastActivity_ = Clock::now();
    return true;
  }

  bool finished() {
    if (!child_.reaped() && child_.reap()) reapedAt_ = Clock::now();
    if (!child_.reaped()) return false;
    if (outputClosed_) return true;
    if (Clock::now() - reapedAt_ < DrainAfterExit) return false;
    child_.hangUpDescendants();
    return true;
  }

  // Only a display without descriptors (the headless one) needs to know: it
  // hands out a scripted key only then. One with descriptors has the user's
  // keys, which go to the child whenever they come.
  bool childWaitsForKey() const {
    if (!displayFds_.empty()) return true;
    if (outputClosed_ || Clock::now() - lastActivity_ < QuietBeforeKey) return false;
    return !processTreeRunning(child_.pid());
  }

  static int millisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long>(left, 0, std::numeric_limits<int>::max()));
  }

  int nextTimeout() const {
    // Ended, but a descendant may still hold the terminal open: listen a little longer.
    if (child_.reaped()) return outputClosed_ ? 0 : millisecondsUntil(reapedAt_ + DrainAfterExit);
    if (displayFds_.empty()) {
      if (outputClosed_) return 10;
      if (Clock::now() - lastActivity_ < QuietBeforeKey) return millisecondsUntil(lastActivity_ + QuietBeforeKey);
      return PollSliceMs;
    }
    if (frameDue_) return millisecondsUntil(*frameDue_);
    // Nothing but the child's end to wait for, and no descriptor for it.
    if (child_.endFd() < 0) return outputClosed_ ? 10 : PollSliceMs;
    return -1;
  }

  void handleEvents(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) {
      switch (event.kind) {
        case InputEvent::Kind::Key: screen_.sendKey(event.key); break;
        // The terminal's interrupt character: the line discipline makes it SIGINT.
        case InputEvent::Kind::CtrlBreak: child_.write("\x03"); break;
        case InputEvent::Kind::Hangup: child_.stop(); machine_.endProgram(HangupStatus);
        case InputEvent::Kind::Resize: break;
      }
    }
    if (!events.empty()) lastActivity_ = Clock::now();
  }

  Machine& machine_;
  PseudoTerminalChild& child_;
  VtermScreen& screen_;
  const std::vector<int> displayFds_;
  Clock::time_point lastActivity_;
  Clock::time_point reapedAt_{};
  bool outputClosed_ = false;
  bool terminalReady_ = false;
  // When the display is to be asked again for a frame it may have held back.
  std::optional<Clock::time_point> frameDue_;
};

}  // namespace

void runChildProgram(Machine& machine, std::string_view commandLine) {
  const int rows = machine.softKeyLineShown() ? Machine::Rows - 1 : Machine::Rows;
  const CommandProcessor processor = findCommandProcessor(hostProgramPlaces());
  // The command line is program text (CP866); the child reads UTF-8.
  const ExecImage image = buildExecImage(processor, cp866TextToUtf8(commandLine), rows);
  PseudoTerminalChild child(image, rows);
  VtermScreen screen(machine, rows, [&child](std::string_view bytes) { child.write(bytes); });
  ChildRun(machine, child, screen).run();
}

}  // namespace stabcrit::platform
