/*
 * Prints help, version and usage messages and returns the matching exit status instead of exiting;
 * an empty optional means nothing was printed and the arguments are still the caller's to handle.
 */
#include "about/program_information.h"

#include <iostream>

#include "about/installation.h"

namespace stabcrit::about {
namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitCommandLine = 2;
constexpr int ExitWriteFailed = 1;

}  // namespace

std::string versionLine(std::string_view program) {
  const std::string package = program == "stabcrit" ? "" : " (stabcrit)";
  return std::string(program) + package + " " + std::string(Version);
}

std::optional<int> answerHelpOrVersion(std::string_view program, std::string_view helpText, int argc,
                                       const char* const* argv) {
  // argc counts the program name, so 2 means exactly one argument.
  if (argc != 2) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    std::cout << helpText;
  } else if (argument == "--version") {
    std::cout << versionLine(program) << '\n';
  } else {
    return std::nullopt;
  }
  // Output may sit in the buffer until here, and the stream remembers an earlier failure, so this
  // one test covers the whole text.
  if (std::cout.flush()) return ExitSuccess;
  std::cerr << program << ": cannot write to the standard output\n";
  return ExitWriteFailed;
}

int commandLineError(std::string_view program, std::string_view problem) {
  std::cerr << program << ": " << problem << "\nTry '" << program << " --help' for more information.\n";
  return ExitCommandLine;
}

}  // namespace stabcrit::about
