#include "console_output.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "code_page/code_page.h"

namespace stabcrit::doscmd {

namespace {

// A terminal that turns LF into CR LF itself gets LF alone, so that what
// arrives on the screen side is exactly CR LF, as on DOS.
bool terminalAddsCarriageReturn() {
  termios settings{};
  return ::isatty(STDOUT_FILENO) && ::tcgetattr(STDOUT_FILENO, &settings) == 0 && (settings.c_oflag & OPOST) &&
         (settings.c_oflag & ONLCR);
}

}  // namespace

void printLine(std::string_view cp866Text) {
  static const bool onlyLineFeed = terminalAddsCarriageReturn();
  std::string line = platform::cp866TextToUtf8(cp866Text) + (onlyLineFeed ? "\n" : "\r\n");
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

std::string readLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return platform::utf8ToCp866(line);
}

}  // namespace stabcrit::doscmd
