// The machine runs a command line through the command processor it is given:
// the child starts at the machine's cursor, visible, in the start-up shape;
// afterwards shape and visibility come back and the position stays where the
// child left it. Without a command processor a command is an internal error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/basic/basic_error.h"
#include "platform/headless/headless_display.h"
#include "platform/machine/machine.h"

namespace stabcrit::platform {
namespace {

TEST(CommandProcessor, TheMachinesProcessorRunsTheLineFromTheCursorAndTheShapeComesBack) {
  std::vector<std::string> lines;
  CursorState seen;
  Machine machine(std::make_unique<HeadlessDisplay>(), [&](Machine& m, std::string_view line) {
    lines.emplace_back(line);
    seen = m.cursor();
    m.setCursorPosition(9, 3);  // where the child's output ended
    m.setCursorVisible(false);
  });
  machine.locate(5, 7);
  machine.setCursorVisible(false);
  machine.setCursorShape(0, 13);
  machine.runCommandProcessor("erase DATA");
  EXPECT_EQ(lines, std::vector<std::string>{"erase DATA"});
  EXPECT_EQ(seen.row, 5);
  EXPECT_EQ(seen.column, 7);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.startLine, Machine::InitialStartLine);
  EXPECT_EQ(seen.stopLine, Machine::InitialStopLine);
  EXPECT_EQ(machine.cursor().row, 9);
  EXPECT_EQ(machine.cursor().column, 3);
  EXPECT_FALSE(machine.cursor().visible);
  EXPECT_EQ(machine.cursor().startLine, 0);
  EXPECT_EQ(machine.cursor().stopLine, 13);
}

TEST(CommandProcessor, AMachineWithoutOneRefusesACommandAndChangesNothing) {
  Machine machine(std::make_unique<HeadlessDisplay>());
  machine.locate(5, 7);
  machine.setCursorVisible(false);
  EXPECT_THROW(machine.runCommandProcessor("erase DATA"), InternalError);
  EXPECT_EQ(machine.cursor().row, 5);
  EXPECT_EQ(machine.cursor().column, 7);
  EXPECT_FALSE(machine.cursor().visible);
}

}  // namespace
}  // namespace stabcrit::platform
