/*
 * Settles which program file a command-processor run starts. hostProgramPlaces() takes the
 * environment and the running program's directory into a ProgramPlaces; programDirectories() turns
 * that into an ordered list, and findCommandProcessor() takes the first executable file found
 * along it. The lookup itself works from the ProgramPlaces passed in and the file system, without
 * reading the environment again.
 */
#include "platform/dos/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/basic/basic_error.h"

namespace stabcrit::platform {
namespace {

constexpr const char* BundledCommandProcessor = "doscmd";
const char* const Service = "command processor run";

// stat follows symbolic links, so a link to an executable counts. The regular-file test is needed
// because access with X_OK also succeeds on a directory that may be entered.
bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findInDirectories(std::string_view name, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    std::string candidate = directory + "/" + std::string(name);
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// What was searched, for the messages.
std::string searched(const ProgramPlaces& places) {
  std::string out;
  for (const std::string& directory : programDirectories(places)) out += (out.empty() ? "" : ", ") + directory;
  return out.empty() ? "no absolute directory" : out;
}

}  // namespace

std::string executableDirectory() {
  std::error_code failure;
  // With the error code passed in, a failed read gives an empty result instead of an exception,
  // and programDirectories() then drops the empty entry.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return {};
  return self.parent_path().string();
}

ProgramPlaces hostProgramPlaces() {
  ProgramPlaces places;
  if (const char* comspec = std::getenv("COMSPEC")) places.comspec = comspec;
  places.companionDirectory = envOrEmpty(CompanionDirectoryVariable);
  places.executableDirectory = executableDirectory();
#ifdef STABCRIT_INSTALL_BIN_DIR
  places.installBinDirectory = STABCRIT_INSTALL_BIN_DIR;
#endif
  places.searchPath = envOrEmpty("PATH");
  return places;
}

std::vector<std::string> programDirectories(const ProgramPlaces& places) {
  std::vector<std::string> directories;
  const auto add = [&directories](std::string_view directory) {
    // A search path of "/opt/a::bin:/usr/bin" thus gives /opt/a and /usr/bin.
    if (!directory.empty() && directory.front() == '/') directories.emplace_back(directory);
  };
  add(places.companionDirectory);
  add(places.executableDirectory);
  add(places.installBinDirectory);
  std::string_view rest = places.searchPath;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    add(rest.substr(0, colon));
    // The last entry has no colon after it. The loop must end here, since npos + 1 wraps to 0 and
    // remove_prefix(0) would add the same entry for ever.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return directories;
}

CommandProcessor findCommandProcessor(const ProgramPlaces& places) {
  // Set but empty is taken as not set, as a DOS SET with nothing after the '=' removes the variable.
  if (places.comspec && !places.comspec->empty()) {
    const std::string& comspec = *places.comspec;
    if (comspec.front() == '/') return {comspec, false};
    // Absolute paths have returned above, so "bin/tool" and "./tool" both end here, and only a
    // name without a slash is joined to the search directories.
    if (comspec.find('/') != std::string::npos)
      throw BasicError(error::AccessDenied, std::string(Service) + ": COMSPEC=" + comspec +
                                                " is a relative path, which would run a program of the working "
                                                "directory; give an absolute path or a program name");
    if (auto found = findInDirectories(comspec, programDirectories(places))) return {*found, false};
    throw BasicError(error::FileNotFound,
                     std::string(Service) + ": COMSPEC=" + comspec + " is in none of " + searched(places));
  }
  if (auto found = findInDirectories(BundledCommandProcessor, programDirectories(places))) return {*found, true};
  throw BasicError(error::IllegalFunctionCall,
                   std::string(Service) + ": COMSPEC is not set and no doscmd was found in " + searched(places));
}

}  // namespace stabcrit::platform
