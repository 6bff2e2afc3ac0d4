#pragma once
// The files a work program may open: plain DOS names in one directory.
//
// A name with a path separator, a drive, "..", a leading dot, a wildcard, a
// control character or a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// CLOCK$, also with an extension) is refused, so a program cannot reach
// anything outside its directory. A trailing dot means no extension ("data."
// is the file "data"); an existing file matches case-insensitively, a new one
// is created with the name as written, without the trailing dot.
#include <filesystem>
#include <optional>
#include <string_view>

namespace stabcrit::runner {

bool isPlainFileName(std::string_view dosName);

// The host path for a plain DOS name (CP866) in directory: the existing file
// that matches it, or the path a new file gets.
struct HostFile {
  std::filesystem::path path;
  bool exists = false;
};
HostFile findHostFile(const std::filesystem::path& directory, std::string_view dosName);

}  // namespace stabcrit::runner
