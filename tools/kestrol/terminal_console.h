#pragma once
// The work program's screen on a terminal: CP866 text as UTF-8, COLOR as SGR
// colours, CLS as a clear. The parent program shows this output through a
// terminal emulator, so plain ANSI sequences are all that is needed.
//
// A program may print far faster than a terminal can show it: a function
// with a pole at every sample point warns a million times. On a terminal the
// output is therefore held back and written a few times a second, without
// the lines that would have scrolled off the screen before anyone could see
// them: the screen ends up as if every line had been written. Output that is
// not a terminal (a file, a pipe) gets every byte.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "runner/runner.h"

namespace stabcrit::kestrol {

class TerminalConsole : public runner::Console {
 public:
  explicit TerminalConsole(std::FILE* out);

  void print(std::string_view text) override;
  void color(std::optional<int> foreground, std::optional<int> background, std::optional<int> border) override;
  void clear() override;
  void heartbeat() override;

  // Writes what is held back, ends an unfinished line and gives the terminal
  // its own colours back.
  void finish();
  bool atLineStart() const { return atLineStart_; }

 private:
  void put(std::string_view bytes);
  // From here on nothing before may be dropped: a colour change or a clear
  // whose effect must stay, or a control character that may move the cursor.
  void holdBarrier();
  void dropScrolledOff();
  void flushIfDue();
  void flush();

  std::FILE* out_;
  bool terminal_ = false;
  int rows_ = 25;
  std::string pending_;        // written to the console, not yet to out_
  std::size_t barrier_ = 0;    // pending_ before it is kept whole
  int linesAfterBarrier_ = 0;  // line ends in pending_ after the barrier
  std::chrono::steady_clock::time_point lastFlush_;
  int foreground_ = 7;
  int background_ = 0;
  bool colored_ = false;
  bool atLineStart_ = true;
};

// The SGR sequence for a BASIC text colour pair: foreground 0-15 (16-31
// blinking), background 0-15. BASIC numbers colours as the CGA did (1 blue,
// 4 red), ANSI the other way round: bits 0 and 2 swap.
std::string sgrFor(int foreground, int background);

}  // namespace stabcrit::kestrol
