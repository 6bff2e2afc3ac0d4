/*
 * Finds the executable behind a DOS command name and runs it to its end. The name is reduced to a
 * key, upper case and without .EXE or .COM, and each directory is searched in order for a host
 * file with the same key. The path found is then spawned directly, and the child's end is turned
 * into one exit status. Both steps report failure as an empty optional and leave the message to
 * the caller.
 */
#include "program_run.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "code_page/code_page.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/program_lookup.h"

extern char** environ;

namespace stabcrit::doscmd {
namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::path& path) {
  // Follows links, so a link to a program counts. The regular-file test is needed because
  // directories usually carry the execute bit too.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  // The text must be longer than the suffix, so a name that is only ".EXE" is not cut down to
  // nothing.
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The upper-case program name with .EXE or .COM dropped.
std::string programKey(std::string_view name) {
  std::string key = platform::dosUpperCase(platform::withoutTrailingDot(name));
  if (endsWith(key, ".EXE") || endsWith(key, ".COM")) key.resize(key.size() - 4);
  return key;
}

std::optional<fs::path> findIn(const fs::path& directory, const std::string& key) {
  // The usual spelling first, so that a PATH directory is listed only when needed.
  std::string lower = platform::cp866TextToUtf8(key);
  // Lowers ASCII letters only; a name with Cyrillic capitals keeps them here and may still be
  // found by the listing below.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (isExecutableFile(directory / lower)) return directory / lower;

  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  // Sorting makes the choice independent of listing order: with "Tool" and "tool.exe", both of key
  // TOOL, "Tool" wins.
  std::sort(names.begin(), names.end());
  for (const std::string& host : names) {
    auto cp866 = platform::hostNameToCp866(host);
    if (cp866 && programKey(*cp866) == key && isExecutableFile(directory / host)) return directory / host;
  }
  return std::nullopt;
}

}  // namespace

std::vector<fs::path> programDirectories() {
  std::vector<fs::path> directories;
  for (const std::string& directory : platform::programDirectories(platform::hostProgramPlaces()))
    directories.emplace_back(directory);
  return directories;
}

std::optional<fs::path> findProgram(std::string_view dosName, const std::vector<fs::path>& directories) {
  platform::DosPath path = platform::splitDosPath(dosName);
  std::string key = programKey(path.name);
  if (key.empty()) return std::nullopt;
  if (path.absolute) {
    // For "\USR\BIN\TOOL.EXE" only "\USR\BIN\" is searched, with the key TOOL; the given
    // directories are not used.
    auto directory = platform::resolveDosDirectory(dosName.substr(0, dosName.size() - path.name.size()));
    return directory ? findIn(*directory, key) : std::nullopt;
  }
  if (path.drive || !path.directories.empty()) return std::nullopt;
  for (const fs::path& directory : directories)
    if (auto found = findIn(directory, key)) return found;
  return std::nullopt;
}

std::optional<int> runProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  std::string file = program.string();
  std::vector<std::string> words{file};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of words, which must not be changed or resized until the
  // spawn is done.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (::posix_spawn(&child, file.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so that case waits again.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace stabcrit::doscmd
