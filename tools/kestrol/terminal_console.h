#pragma once
// The work program's screen on a terminal: CP866 text as UTF-8, COLOR as SGR
// colours, CLS as a clear. The parent program shows this output through a
// terminal emulator, so plain ANSI sequences are all that is needed.
#include <cstdio>
#include <optional>
#include <string_view>

#include "runner/runner.h"

namespace stabcrit::kestrol {

class TerminalConsole : public runner::Console {
 public:
  explicit TerminalConsole(std::FILE* out) : out_(out) {}

  void print(std::string_view text) override;
  void color(std::optional<int> foreground, std::optional<int> background, std::optional<int> border) override;
  void clear() override;

  // Ends an unfinished line and gives the terminal its own colours back.
  void finish();
  bool atLineStart() const { return atLineStart_; }

 private:
  std::FILE* out_;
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
