#include "terminal_console.h"

#include <string>

#include "code_page/code_page.h"

namespace stabcrit::kestrol {
namespace {

int ansiOf(int cgaColor) { return (cgaColor & 2) | ((cgaColor & 1) << 2) | ((cgaColor & 4) >> 2); }

}  // namespace

std::string sgrFor(int foreground, int background) {
  const bool blink = foreground >= 16;
  const int fg = foreground & 15;
  std::string sgr = blink ? "\x1b[0;5;" : "\x1b[0;";
  sgr += std::to_string((fg & 8 ? 90 : 30) + ansiOf(fg & 7)) + ";";
  sgr += std::to_string((background & 8 ? 100 : 40) + ansiOf(background & 7)) + "m";
  return sgr;
}

void TerminalConsole::print(std::string_view text) {
  if (text.empty()) return;
  std::string utf8 = platform::cp866TextToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), out_);
  atLineStart_ = text.back() == '\n';
}

void TerminalConsole::color(std::optional<int> foreground, std::optional<int> background, std::optional<int>) {
  // The border has no counterpart on a terminal.
  if (!foreground && !background) return;
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  std::string sgr = sgrFor(foreground_, background_);
  std::fwrite(sgr.data(), 1, sgr.size(), out_);
  colored_ = true;
}

void TerminalConsole::clear() {
  std::fputs("\x1b[2J\x1b[H", out_);
  atLineStart_ = true;
}

void TerminalConsole::finish() {
  if (!atLineStart_) std::fputc('\n', out_);
  atLineStart_ = true;
  if (colored_) std::fputs("\x1b[0m", out_);
  colored_ = false;
  std::fflush(out_);
}

}  // namespace stabcrit::kestrol
