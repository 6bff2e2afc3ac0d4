#pragma once
// The two arguments every installed program takes, --help and --version, and
// the message for a command line it does not take.
#include <optional>
#include <string>
#include <string_view>

namespace stabcrit::about {

// "stabscan (stabcrit) 1.0.0", or "stabcrit 1.0.0" for the program itself:
// the line --version prints, in the form help2man reads for the man page.
std::string versionLine(std::string_view program);

// When the only argument is --help or --version: prints the help text or the
// version on stdout and gives the exit status 0 (1 when stdout cannot be
// written). Otherwise nothing.
std::optional<int> answerHelpOrVersion(std::string_view program, std::string_view helpText, int argc,
                                       const char* const* argv);

// Says on stderr what is wrong with the command line and where the help is;
// gives the exit status 2.
int commandLineError(std::string_view program, std::string_view problem);

}  // namespace stabcrit::about
