#pragma once
// A fresh machine on the headless display for each test case, with the real
// command processor (child programs in a pseudo-terminal) as the program has.
#include <memory>
#include <string>

#include "code_page/code_page.h"
#include "platform/child/child_program.h"
#include "platform/headless/headless_display.h"
#include "platform/machine/machine.h"

namespace stabcrit::testing {

struct HeadlessMachine {
  HeadlessMachine() {
    auto owned = std::make_unique<platform::HeadlessDisplay>();
    display = owned.get();
    machine = std::make_unique<platform::Machine>(std::move(owned), platform::runChildProgram);
  }
  platform::HeadlessDisplay* display;  // owned by the machine
  std::unique_ptr<platform::Machine> machine;

  // The characters of a screen row from `column` on, as UTF-8.
  std::string rowText(int row, int column = 1, int count = 80) const;
};

// The CP866 characters of `count` text cells from (row, column), up to the
// end of the row.
inline std::string cells(const platform::Machine& machine, int row, int column, int count) {
  std::string cp;
  for (int c = column; c < column + count && c <= platform::Machine::Columns; ++c)
    cp += static_cast<char>(machine.charAt(row, c));
  return cp;
}

inline std::string HeadlessMachine::rowText(int row, int column, int count) const {
  return platform::cp866ToUtf8(cells(*machine, row, column, count));
}

inline std::string cp866(const char* utf8) { return platform::utf8ToCp866(utf8); }

}  // namespace stabcrit::testing
