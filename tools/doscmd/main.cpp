// doscmd: the command processor of the system, run as "doscmd /C <command
// line>". It knows COPY and ERASE/DEL; any other command word runs the
// program of that DOS name. It never starts a shell.
#include <string>

#include "about/program_information.h"
#include "command_line.h"
#include "console_output.h"
#include "copy_command.h"
#include "erase_command.h"
#include "help_text.h"
#include "platform/dos/dos_names.h"
#include "program_run.h"

namespace {

using namespace stabcrit::doscmd;

int runCommand(const CommandText& text) {
  CommandWord command = splitCommandWord(text.cp866);
  if (command.word.empty()) return 0;
  std::string verb = stabcrit::platform::dosUpperCase(command.word);
  if (verb == "COPY") return copyCommand(dosArguments(command.rest));
  if (verb == "ERASE" || verb == "DEL") return eraseCommand(dosArguments(command.rest));

  auto program = findProgram(command.word, programDirectories());
  if (!program) {
    printLine("Bad command or file name");
    return 1;
  }
  // The arguments as they came, in UTF-8: the rest of the line after the word.
  CommandWord original = splitCommandWord(text.utf8);
  auto status = runProgram(*program, blankSeparatedWords(original.rest));
  if (!status) {
    printLine("Bad command or file name");
    return 1;
  }
  return *status;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (auto status = stabcrit::about::answerHelpOrVersion("doscmd", helpText(), argc, argv)) return *status;
  // DOS switches begin with "/"; a word with "-" before /C is a Linux option
  // that doscmd does not have.
  if (argc >= 2 && argv[1][0] == '-')
    return stabcrit::about::commandLineError("doscmd", "unknown option '" + std::string(argv[1]) + "'");
  Invocation invocation = readInvocation(argc, argv);
  if (!invocation.hasCommand)
    return stabcrit::about::commandLineError("doscmd", "no command line after /C (usage: doscmd /C COMMAND LINE)");
  return runCommand(decodeCommandLine(invocation.commandLine));
}
