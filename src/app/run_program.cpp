/*
 * Binds the menu items to the screens and puts start-up and clean-up around the menu loop, whose
 * normal way out is endOfWork().
 */
#include "app/example_run.h"
#include "app/function_menu.h"
#include "app/own_function_action.h"
#include "app/program.h"
#include "code_page/code_page.h"
#include "files/function_files.h"

namespace stabcrit::app {
namespace {

// Each hook holds a reference, not a copy, so `program` must outlive the returned actions.
MenuActions menuActions(Program& program) {
  MenuActions actions;
  actions.example = [&program] {
    runExample(program.machine, program.windows, program.keys, program.variables, program.roots);
  };
  actions.ownFunction = [&program] {
    runOwnFunction(program.machine, program.windows, program.keys, program.variables, program.roots);
  };
  actions.readFile = [&program] {
    files::readFunctionFile(program.machine, program.windows, program.menu, program.variables, program.fileMenu);
  };
  actions.saveFile = [&program] { files::saveFunctionFile(program.machine, program.windows, program.variables); };
  actions.endOfWork = [&program] { endOfWork(program); };
  return actions;
}

}  // namespace

void runProgram(Program& program) {
  platform::Machine& machine = program.machine;
  input::InitKeyCodes(program.keys);
  // Eleven slots let the item numbers 1 to 10 serve as indexes directly; slot 0 is spare.
  program.menu.MenuItem.assign(11, std::string());
  machine.setSoftKeyLabel(1, platform::utf8ToCp866("Помощь"));
  machine.screen(0);
  machine.cls();
  runFunctionMenu(machine, program.windows, program.menu, program.variables.MenuChoice, menuActions(program));
}

void endOfWork(Program& program) {
  platform::Machine& machine = program.machine;
  // The erase commands run first because endProgram() does not come back: its ProgramEnd unwinds
  // to runToEnd() in main.cpp.
  for (const char* command : {"erase work.bas", "erase work1.bas", "erase DATA"}) machine.runCommandProcessor(command);
  machine.endProgram(0);
}

}  // namespace stabcrit::app
