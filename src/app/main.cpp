// stabcrit: finds the critical parameter of a stability equation of structural
// mechanics. The program takes no arguments; see README.md.
#include <iostream>

#include "app/display_choice.h"
#include "app/program.h"
#include "platform/basic_error.h"

using stabcrit::platform::BasicError;
using stabcrit::platform::InternalError;
using stabcrit::platform::Machine;
using stabcrit::platform::ProgramEnd;

namespace {

// Runs the program to its end and says with which exit status it ended.
int runToEnd(Machine& machine) {
  stabcrit::app::Program program(machine);
  try {
    try {
      stabcrit::app::runProgram(program);
    } catch (const BasicError& e) {
      machine.reportRuntimeError(e.number());
      return 1;
    } catch (const InternalError& e) {
      machine.reportRuntimeError(51);  // BASIC's "internal error"
      std::cerr << "stabcrit: internal error: " << e.what() << '\n';
      return 1;
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 0;
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::cerr << "stabcrit takes no arguments; see README.md\n";
    return 2;
  }
  auto choice = stabcrit::app::chooseDisplay();
  if (!choice.display) {
    std::cerr << choice.problem << '\n';
    return 2;
  }
  Machine machine(std::move(choice.display));
  const int status = runToEnd(machine);
  machine.display().finish(machine);
  return status;
}
