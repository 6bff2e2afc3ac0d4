// doscmd: the command processor of the system, run as "doscmd /C <command
// line>". It knows COPY and ERASE/DEL; any other command word runs the
// program of that DOS name. It never starts a shell.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "console_output.h"
#include "copy_command.h"
#include "erase_command.h"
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
  Invocation invocation = readInvocation(argc, argv);
  if (!invocation.hasCommand) {
    std::fputs("usage: doscmd /C <command line>\n", stderr);
    return 2;
  }
  return runCommand(decodeCommandLine(invocation.commandLine));
}
