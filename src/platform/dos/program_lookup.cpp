#include "platform/dos/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/basic/basic_error.h"

namespace stabcrit::platform {
namespace {

constexpr const char* BundledCommandProcessor = "doscmd";

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> inDirectory(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::nullopt;
  std::string candidate = directory + "/" + std::string(name);
  if (isExecutableFile(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace

std::string executableDirectory() {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return {};
  return self.parent_path().string();
}

ProgramPlaces hostProgramPlaces() {
  ProgramPlaces places;
  if (const char* comspec = std::getenv("COMSPEC")) places.comspec = comspec;
  places.executableDirectory = executableDirectory();
#ifdef STABCRIT_INSTALL_BIN_DIR
  places.installBinDirectory = STABCRIT_INSTALL_BIN_DIR;
#endif
  if (const char* path = std::getenv("PATH")) places.searchPath = path;
  return places;
}

std::optional<std::string> findOnSearchPath(std::string_view name, std::string_view searchPath) {
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    // An empty entry means the current directory, as the shells take it.
    std::string directory(searchPath.substr(start, end - start));
    if (directory.empty()) directory = ".";
    if (auto found = inDirectory(directory, name)) return found;
    start = end + 1;
  }
  return std::nullopt;
}

CommandProcessor findCommandProcessor(const ProgramPlaces& places) {
  if (places.comspec) {
    const std::string& comspec = *places.comspec;
    if (comspec.find('/') == std::string::npos && !comspec.empty()) {
      if (auto found = findOnSearchPath(comspec, places.searchPath)) return {*found, false};
    }
    return {comspec, false};
  }
  for (const std::string* directory : {&places.executableDirectory, &places.installBinDirectory}) {
    if (auto found = inDirectory(*directory, BundledCommandProcessor)) return {*found, true};
  }
  if (auto found = findOnSearchPath(BundledCommandProcessor, places.searchPath)) return {*found, true};
  throw BasicError(error::IllegalFunctionCall,
                   "command processor run: COMSPEC is not set and no doscmd was found beside the program (" +
                       places.executableDirectory + "), in " + places.installBinDirectory + " or on PATH");
}

}  // namespace stabcrit::platform
