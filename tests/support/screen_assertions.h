#pragma once
// Screen comparisons for the screen tests: whole screens cell by cell, with
// characters and attributes reported separately.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "platform/machine/machine.h"

namespace stabcrit::testing {

using Screen = platform::Machine::TextMemory;

// Every cell different from its neighbours, so that a cell restored to the
// wrong place or not restored at all shows.
inline void fillPattern(platform::Machine& machine) {
  Screen& memory = machine.textMemory();
  for (int cell = 0; cell < platform::Machine::Rows * platform::Machine::Columns; ++cell) {
    memory[cell * 2] = static_cast<std::uint8_t>('A' + cell % 26);
    memory[cell * 2 + 1] = static_cast<std::uint8_t>(1 + cell % 127);
  }
}

// Names the first few cells that differ, as (row, column).
inline ::testing::AssertionResult sameScreen(const Screen& expected, const Screen& actual) {
  std::ostringstream differences;
  int count = 0;
  for (int cell = 0; cell < platform::Machine::Rows * platform::Machine::Columns; ++cell) {
    const int row = cell / 80 + 1;
    const int col = cell % 80 + 1;
    const int eChar = expected[cell * 2], aChar = actual[cell * 2];
    const int eAttr = expected[cell * 2 + 1], aAttr = actual[cell * 2 + 1];
    if (eChar == aChar && eAttr == aAttr) continue;
    if (++count <= 6) {
      differences << "\n  (" << row << ", " << col << ")";
      if (eChar != aChar) differences << " character " << aChar << " expected " << eChar;
      if (eAttr != aAttr) differences << " attribute " << aAttr << " expected " << eAttr;
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ:" << differences.str();
}

}  // namespace stabcrit::testing
