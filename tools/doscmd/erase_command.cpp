/*
 * Deletes the files that each argument names. An argument is split into directory and name, the
 * name is expanded to a list of host files, and only then is anything removed, so the directory is
 * not changed while it is being listed. Messages go to the console as they arise, and a problem
 * with one argument does not keep the next from being handled.
 */
#include "erase_command.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "console_output.h"
#include "platform/dos/dos_names.h"

namespace stabcrit::doscmd {
namespace fs = std::filesystem;

namespace {

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool confirmAll() {
  printLine("All files in directory will be deleted!");
  printLine("Are you sure (Y/N)?");
  std::string answer = readLine();
  return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
}

// The files one argument names, inside its directory.
std::vector<fs::path> matchingFiles(const fs::path& directory, const std::string& name) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!hasWildcard(name)) {
    // The status is taken without following links, so a link to a directory is listed and erased
    // as a link, while a real directory is left out.
    if (auto found = platform::resolveDosName(name, directory);
        found && !fs::is_directory(fs::symlink_status(*found, ec)))
      files.push_back(*found);
    return files;
  }
  for (const platform::DosEntry& entry : platform::listHostDirectory(directory))
    if (!entry.isDirectory && !entry.hidden && platform::dosWildcardMatch(name, entry.dosName))
      files.push_back(directory / entry.hostName);
  return files;
}

// A file we may not write is read-only, as DOS will not erase one. A link is
// only a name: erasing it removes the link itself (unlink never follows it),
// whatever it points to.
bool readOnly(const fs::path& file) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(file, ec))) return false;
  // Unlinking needs write permission on the directory, not on the file, so without this test a
  // read-only file would be deleted.
  return ::access(file.c_str(), W_OK) != 0;
}

void eraseOne(const std::string& argument) {
  std::string name = platform::splitDosPath(argument).name;
  // Relies on the name being the tail of the argument: "A\B.TXT" leaves "A\" as the directory
  // part.
  std::string directoryPart = argument.substr(0, argument.size() - name.size());
  auto directory = platform::resolveDosDirectory(directoryPart);
  if (!directory) {
    printLine("Path not found");
    return;
  }
  if (name.empty()) name = "*.*";
  // A pattern that matches both an empty name and a full 8.3 name is taken to match everything and
  // needs a yes. "*.TXT" fails the second test and goes ahead unasked.
  if (platform::dosWildcardMatch(name, "") && platform::dosWildcardMatch(name, "XXXXXXXX.XXX") && !confirmAll()) return;

  std::vector<fs::path> files = matchingFiles(*directory, name);
  if (files.empty()) {
    printLine("File not found");
    return;
  }
  for (const fs::path& file : files)
    if (readOnly(file) || ::unlink(file.c_str()) != 0) printLine("Access denied");
}

}  // namespace

int eraseCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  // Reading the first character needs non-empty words, which dosArguments guarantees. Switches and
  // plus signs are dropped without a message.
  for (const std::string& word : arguments)
    if (word.front() != '/' && word != "+") names.push_back(word);
  if (names.empty()) {
    printLine("Required parameter missing");
    return 1;
  }
  for (const std::string& name : names) eraseOne(name);
  return 0;
}

}  // namespace stabcrit::doscmd
