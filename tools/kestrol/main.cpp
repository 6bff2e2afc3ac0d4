// kestrol: runs a work program.
//   kestrol work.bas
// The program runs in the current directory and may open files only there.
// Exit status: 0 when it ended normally, 1 when it stopped with an error of
// the program, 2 for a wrong command line or a program file that cannot be
// read. The help text says the same to the user.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "about/program_information.h"
#include "code_page/code_page.h"
#include "help_text.h"
#include "key_wait.h"
#include "platform/dos/regular_file.h"
#include "runner/file_names.h"
#include "runner/program_file.h"
#include "runner/runner.h"
#include "terminal_console.h"

namespace {

using stabcrit::kestrol::TerminalConsole;
namespace runner = stabcrit::runner;

constexpr int ExitProgramError = 1;
constexpr int ExitUsage = 2;

// Bright white on red, so that the message shows even when the program set
// the screen black on black; then the terminal's own colours again.
// message is UTF-8.
void showError(TerminalConsole& console, const std::string& message) {
  console.finish();
  const bool terminal = isatty(STDERR_FILENO);
  std::string text = message;
  if (terminal) text = "\x1b[0;1;97;41m" + text + "\x1b[0m";
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  stabcrit::kestrol::waitForKeyOnTerminal();
}

// The program file as given, or, for a plain DOS name, the file in the
// current directory that matches it case-insensitively ("WORK.BAS"). Only a
// regular file is read (a FIFO or a device is refused without waiting on it),
// and only up to a size no work program comes near.
bool readProgram(const std::string& name, std::string& text, std::string& problem) {
  std::string path = name;
  if (runner::isPlainFileName(name)) path = runner::findHostFile(".", name).path.string();
  stabcrit::platform::RegularFile in(path);
  if (in.notRegular()) {
    problem = "Cannot open " + name + ": not a regular file";
    return false;
  }
  if (!in.isOpen()) {
    problem = "Cannot open " + name + ": " + std::strerror(in.error());
    return false;
  }
  switch (in.readWhole(runner::ProgramFileLimit, text)) {
    case stabcrit::platform::RegularFile::Whole::Read: return true;
    case stabcrit::platform::RegularFile::Whole::TooLarge:
      problem = "Cannot run " + name + ": larger than " + std::to_string(runner::ProgramFileLimit / 1024) +
                " KB, which is no work program";
      return false;
    case stabcrit::platform::RegularFile::Whole::Failed: break;
  }
  problem = "Cannot read " + name;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = stabcrit::about::answerHelpOrVersion("kestrol", stabcrit::kestrol::helpText(), argc, argv))
    return *status;
  if (argc == 2 && argv[1][0] == '-')
    return stabcrit::about::commandLineError("kestrol", "unknown option '" + std::string(argv[1]) + "'");
  if (argc != 2 || argv[1][0] == '\0')
    return stabcrit::about::commandLineError("kestrol", "one program file is needed (usage: kestrol PROGRAM.BAS)");
  TerminalConsole console(stdout);
  std::string text, problem;
  if (!readProgram(argv[1], text, problem)) {
    showError(console, problem);
    return ExitUsage;
  }
  auto program = runner::parseProgram(text);
  if (!program) {
    showError(console, stabcrit::platform::cp866TextToUtf8(runner::formatError(program.error())));
    return ExitProgramError;
  }
  runner::Environment environment;
  environment.console = &console;
  auto error = runner::run(*program, environment);
  if (error) {
    showError(console, stabcrit::platform::cp866TextToUtf8(runner::formatError(*error)));
    return ExitProgramError;
  }
  console.finish();
  return 0;
}
