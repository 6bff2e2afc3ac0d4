#pragma once
// Where programs are found: the command processor that a command-processor
// run starts (the program COMSPEC names, else the bundled doscmd) and the
// programs doscmd runs by their DOS names. The working directory holds files
// other people sent, so no program is ever taken from it: only the companion
// directory the user names, the program's own bin directory and the absolute
// directories of PATH are searched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stabcrit::platform {

// The variable naming a directory of companion programs (stand-in editors and
// runners of tests and benchmarks), searched before the bin directory.
inline constexpr const char* CompanionDirectoryVariable = "STABCRIT_PROGRAM_DIR";

// Where programs may be found; filled from the host by hostProgramPlaces(),
// or by a test.
struct ProgramPlaces {
  std::optional<std::string> comspec;  // COMSPEC of the host environment
  std::string companionDirectory;      // STABCRIT_PROGRAM_DIR
  std::string executableDirectory;     // directory of the running program
  std::string installBinDirectory;     // where the installed programs live
  std::string searchPath;              // PATH
};

struct CommandProcessor {
  std::string path;
  // True when COMSPEC was not set: the child then gets COMSPEC pointing at the
  // bundled doscmd, as DOS always had it set.
  bool bundled = false;
};

ProgramPlaces hostProgramPlaces();

// The directory of the running executable (/proc/self/exe), empty if unknown.
std::string executableDirectory();

// The directories searched for a program, in order: the companion directory,
// the executable's directory, the install bin directory, then PATH. Only
// absolute directories count: an empty PATH entry (the shells' current
// directory), "." or any other relative one would bring the working directory
// back, and is passed over.
std::vector<std::string> programDirectories(const ProgramPlaces& places);

// COMSPEC as it stands when it is an absolute path; a bare name is looked up
// in programDirectories(). A COMSPEC that is empty or not set gives the bundled
// doscmd from programDirectories(). Throws BasicError: 53 for a COMSPEC name
// found nowhere, 75 for a relative path (it would name a program of the working
// directory), 5 when COMSPEC is not set and no doscmd is found. Whether an
// absolute COMSPEC can be run shows when it is started.
CommandProcessor findCommandProcessor(const ProgramPlaces& places);

}  // namespace stabcrit::platform
