#include "console_output.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/code_page.h"

namespace stabcrit::doscmd {

void printLine(std::string_view cp866Text) {
  std::string line = platform::cp866TextToUtf8(cp866Text) + "\r\n";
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
