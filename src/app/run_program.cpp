#include "app/program.h"

#include "platform/code_page.h"

namespace stabcrit::app {

void runProgram(Program& program) {
  platform::Machine& machine = program.machine;
  machine.setSoftKeyLabel(1, platform::utf8ToCp866("Помощь"));
  machine.screen(0);
  machine.cls();
  endOfWork(program);
}

void endOfWork(Program& program) {
  platform::Machine& machine = program.machine;
  for (const char* command : {"erase work.bas", "erase work1.bas", "erase DATA"}) machine.runCommandProcessor(command);
  machine.endProgram(0);
}

}  // namespace stabcrit::app
