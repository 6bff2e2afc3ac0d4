#pragma once
// Running a program by its DOS name: "kestrol.exe", "KESTROL2". The name is
// matched without regard to case and with .EXE or .COM dropped, in the
// directories programs are found in (the companion directory, doscmd's own
// directory, then PATH; never the working directory, which holds files other
// people sent). The program is started directly with an argument vector (no
// shell) and doscmd waits for it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stabcrit::doscmd {

// The directories searched for a command without a directory part.
std::vector<std::filesystem::path> programDirectories();

// The executable a DOS command name stands for (CP866), or nullopt. A name
// with a directory part is looked for there only when the path is absolute
// ("\TOOLS\PROG"): a relative one would name a program of the working directory.
std::optional<std::filesystem::path> findProgram(std::string_view dosName,
                                                 const std::vector<std::filesystem::path>& directories);

// Starts the program with the arguments (UTF-8) and returns its exit status
// (128 + the signal number when a signal ended it), or nullopt when it could
// not be started.
std::optional<int> runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace stabcrit::doscmd
