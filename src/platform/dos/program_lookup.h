#pragma once
// Finding the command processor that a command-processor run starts: the
// program COMSPEC names in the host environment, else the bundled doscmd.
#include <optional>
#include <string>
#include <string_view>

namespace stabcrit::platform {

// Where the command processor may be found; filled from the host by
// hostProgramPlaces(), or by a test.
struct ProgramPlaces {
  std::optional<std::string> comspec;  // COMSPEC of the host environment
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

// The first executable `name` in the colon-separated directory list.
std::optional<std::string> findOnSearchPath(std::string_view name, std::string_view searchPath);

// COMSPEC as it stands (a bare name is looked up on PATH); without COMSPEC the
// bundled doscmd beside the executable, in the install bin directory or on
// PATH. Throws BasicError 5 when COMSPEC is unset and no doscmd is found. A
// COMSPEC that names nothing runnable is reported when the start fails.
CommandProcessor findCommandProcessor(const ProgramPlaces& places);

}  // namespace stabcrit::platform
