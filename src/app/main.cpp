// stabcrit: finds the critical parameter of a stability equation of structural
// mechanics. The program takes no arguments but --help and --version.
#include <iostream>
#include <string>

#include "about/program_information.h"
#include "app/display_choice.h"
#include "app/help_text.h"
#include "app/program.h"
#include "platform/basic/basic_error.h"
#include "platform/child/child_program.h"

using stabcrit::platform::BasicError;
using stabcrit::platform::InternalError;
using stabcrit::platform::Machine;
using stabcrit::platform::ProgramEnd;

namespace {

// Runs the program to its end and says with which exit status it ended; a
// message for the developer goes to `diagnostic`, shown once the terminal is back.
int runToEnd(Machine& machine, std::string& diagnostic) {
  stabcrit::app::Program program(machine);
  try {
    try {
      stabcrit::app::runProgram(program);
    } catch (const BasicError& e) {
      machine.reportRuntimeError(e.number());
      // The report on the screen carries only the number, as on DOS; what
      // failed and where is said once the terminal is back.
      diagnostic = std::string("stabcrit: ") + e.what();
      return 1;
    } catch (const InternalError& e) {
      machine.reportRuntimeError(51);  // BASIC's "internal error"
      diagnostic = std::string("stabcrit: internal error: ") + e.what();
      return 1;
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (auto status = stabcrit::about::answerHelpOrVersion("stabcrit", stabcrit::app::helpText(), argc, argv))
      return *status;
    // Anything else would start the program with arguments it ignores: the
    // user meant something that stabcrit does not do.
    const std::string problem = argc == 2 ? "unknown argument '" + std::string(argv[1]) + "'" : "too many arguments";
    return stabcrit::about::commandLineError("stabcrit", problem + "; it takes none but --help or --version");
  }
  auto choice = stabcrit::app::chooseDisplay();
  if (!choice.display) {
    std::cerr << choice.problem << '\n';
    return 2;
  }
  Machine machine(std::move(choice.display), stabcrit::platform::runChildProgram);
  std::string diagnostic;
  const int status = runToEnd(machine, diagnostic);
  machine.display().finish(machine);
  if (!diagnostic.empty()) std::cerr << diagnostic << '\n';
  return status;
}
