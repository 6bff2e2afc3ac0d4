#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace stabcrit::platform {
namespace {

// The write end of the pipe, for the handler: a signal handler can reach no
// object, so this one descriptor is global. Set while a TerminalSignals lives.
volatile sig_atomic_t signalPipe = -1;

extern "C" void noteSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  if (signalPipe >= 0) {
    // A full pipe drops the byte; the signals already waiting there still wake the display.
    [[maybe_unused]] ssize_t ignored = write(signalPipe, &byte, 1);
  }
  errno = saved;
}

void setFlags(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

TerminalSignals::TerminalSignals() {
  int fds[2];
  if (pipe(fds) != 0)
    throw std::runtime_error(std::string("terminal display: cannot create the signal pipe: ") + std::strerror(errno));
  readFd_ = fds[0];
  writeFd_ = fds[1];
  setFlags(readFd_);
  setFlags(writeFd_);
  signalPipe = writeFd_;
  struct sigaction action = {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < WatchedCount; ++i) sigaction(Watched[i], &action, &previous_[i]);
}

TerminalSignals::~TerminalSignals() {
  for (int i = 0; i < WatchedCount; ++i) sigaction(Watched[i], &previous_[i], nullptr);
  signalPipe = -1;
  close(readFd_);
  close(writeFd_);
}

std::vector<int> TerminalSignals::take() {
  std::vector<int> signals;
  unsigned char buffer[64];
  for (;;) {
    const ssize_t n = read(readFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) signals.push_back(buffer[i]);
  }
  return signals;
}

void TerminalSignals::stopProcess() {
  struct sigaction ours;
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace stabcrit::platform
