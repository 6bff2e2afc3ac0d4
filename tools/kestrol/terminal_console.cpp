#include "terminal_console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "code_page/code_page.h"

namespace stabcrit::kestrol {
namespace {

// How long output may be held back on a terminal.
constexpr auto FlushInterval = std::chrono::milliseconds(50);
// Held-back text is trimmed when it has this many screens of lines, and
// written at once when it is this long.
constexpr int ScreensHeld = 2;
constexpr std::size_t MostHeld = 1 << 20;

int ansiOf(int cgaColor) { return (cgaColor & 2) | ((cgaColor & 1) << 2) | ((cgaColor & 4) >> 2); }

bool movesOnlyDown(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7F;
  });
}

}  // namespace

std::string sgrFor(int foreground, int background) {
  const bool blink = foreground >= 16;
  const int fg = foreground & 15;
  std::string sgr = blink ? "\x1b[0;5;" : "\x1b[0;";
  sgr += std::to_string((fg & 8 ? 90 : 30) + ansiOf(fg & 7)) + ";";
  sgr += std::to_string((background & 8 ? 100 : 40) + ansiOf(background & 7)) + "m";
  return sgr;
}

TerminalConsole::TerminalConsole(std::FILE* out) : out_(out), lastFlush_(std::chrono::steady_clock::now()) {
  const int fd = fileno(out);
  terminal_ = fd >= 0 && isatty(fd);
  struct winsize size {};
  if (terminal_ && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) rows_ = size.ws_row;
}

void TerminalConsole::print(std::string_view text) {
  if (text.empty()) return;
  put(platform::cp866TextToUtf8(text));
  atLineStart_ = text.back() == '\n';
  if (!terminal_) return;
  if (!movesOnlyDown(text)) {
    holdBarrier();
  } else {
    linesAfterBarrier_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (linesAfterBarrier_ > ScreensHeld * rows_) dropScrolledOff();
  }
  flushIfDue();
}

void TerminalConsole::color(std::optional<int> foreground, std::optional<int> background, std::optional<int>) {
  // The border has no counterpart on a terminal.
  if (!foreground && !background) return;
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  put(sgrFor(foreground_, background_));
  holdBarrier();
  colored_ = true;
}

void TerminalConsole::clear() {
  put("\x1b[2J\x1b[H");
  holdBarrier();
  atLineStart_ = true;
}

void TerminalConsole::heartbeat() { flushIfDue(); }

void TerminalConsole::finish() {
  if (!atLineStart_) put("\n");
  atLineStart_ = true;
  if (colored_) put("\x1b[0m");
  colored_ = false;
  flush();
}

void TerminalConsole::put(std::string_view bytes) {
  if (terminal_) pending_ += bytes;
  else std::fwrite(bytes.data(), 1, bytes.size(), out_);
}

void TerminalConsole::holdBarrier() {
  barrier_ = pending_.size();
  linesAfterBarrier_ = 0;
}

// Keeps the last rows_ line ends after the barrier and what follows them.
// Whatever stood before the first of them would have scrolled off the
// screen: rows_ line ends move everything above the cursor row out of it.
void TerminalConsole::dropScrolledOff() {
  std::size_t from = barrier_;
  for (int skip = linesAfterBarrier_ - rows_; skip > 0; --skip) from = pending_.find('\n', from) + 1;
  // from is just after the line end to drop last; the kept text starts with
  // the next line end, which ends the line the cursor was left on.
  pending_.erase(barrier_, pending_.find('\n', from) - barrier_);
  linesAfterBarrier_ = rows_;
}

void TerminalConsole::flushIfDue() {
  if (pending_.empty()) return;
  if (pending_.size() >= MostHeld || std::chrono::steady_clock::now() - lastFlush_ >= FlushInterval) flush();
}

void TerminalConsole::flush() {
  std::fwrite(pending_.data(), 1, pending_.size(), out_);
  std::fflush(out_);
  pending_.clear();
  holdBarrier();
  lastFlush_ = std::chrono::steady_clock::now();
}

}  // namespace stabcrit::kestrol
