#pragma once
// The working function file as the editor sees it: the first line (CP866
// bytes) and everything after its line end, kept byte for byte.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stabcrit::kestrol2 {

struct FunctionFile {
  std::filesystem::path path;  // the host file (a new one when it does not exist)
  bool existed = false;
  std::string firstLine;  // without its line end
  std::string rest;       // the bytes after the first line end
  // The permission bits of the file read (through a link: of the file it
  // leads to): the saved file takes none it lacks.
  mode_t permissions = 07777;
  // For a file that does not exist yet: why its directory will not let it be
  // created (strerror's words), or empty when it may be.
  std::string creationProblem;
};

// Splits file bytes: the first line runs to CR LF, CR or LF.
void splitFirstLine(std::string_view bytes, std::string& firstLine, std::string& rest);

// Finds the file of a DOS name in the current directory (any case, "DAT." is
// DAT) and reads it; a missing file gives an empty one at the new name, with
// the reason its directory will not take a new file, if it will not.
// nullopt, with the reason in `why`, when the name or the file is unusable:
// a directory, anything but a regular file (refused without waiting on a
// FIFO), a file larger than FunctionFileLimit.
std::optional<FunctionFile> openFunctionFile(std::string_view dosName, std::string& why);

// Writes line + CR LF + rest through a temporary file renamed over the
// target, with no permission the file read lacks; a link standing under the
// name is replaced, what it points to untouched. False, with the reason in
// `why`, when that fails; the file is then as it was.
bool saveFunctionFile(FunctionFile& file, std::string_view line, std::string& why);

}  // namespace stabcrit::kestrol2
