#pragma once
// Runs the built stabcrit as the scripted run does: in a fresh temporary
// working directory, keys from a script file, screens dumped to a folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stabcrit::testing {

struct ScriptedRun {
  std::filesystem::path root;       // the temporary directory, removed at the end
  std::filesystem::path directory;  // the working directory: root or a directory below it
  std::filesystem::path screens;
  int status = -1;
  std::string errors;

  ScriptedRun() {
    char pattern[] = "/tmp/stabcrit-run-XXXXXX";
    root = mkdtemp(pattern);
    directory = root;
    screens = root / "screens";
  }
  ~ScriptedRun() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Makes the working directory root/relative, created with its parents.
  void workIn(const std::filesystem::path& relative) {
    directory = root / relative;
    std::filesystem::create_directories(directory);
  }

  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }
  std::string readFile(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Dumps are numbered from 1; `last` is the number of the final one.
  int dumpCount() const {
    int n = 0;
    while (std::filesystem::exists(screens / dumpName(n + 1, ".txt"))) ++n;
    return n;
  }
  std::string dumpText(int number) const { return readFile(screens / dumpName(number, ".txt")); }
  std::string dumpAttributes(int number) const { return readFile(screens / dumpName(number, ".attr")); }
  static std::string dumpName(int number, const char* extension) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d%s", number, extension);
    return name;
  }

  // Runs stabcrit with the keys; extra environment entries as NAME=value.
  void run(const std::string& keys, const std::vector<std::string>& environment = {}) {
    const std::filesystem::path keyFile = root / "keys.txt";
    std::ofstream(keyFile, std::ios::binary) << keys;
    const std::string program = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabcrit";
    const std::string errorFile = (root / "stderr.txt").string();
    pid_t child = fork();
    if (child == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      unsetenv("COMSPEC");
      setenv("STABCRIT_KEYS", keyFile.c_str(), 1);
      setenv("STABCRIT_SCREENS", screens.c_str(), 1);
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      if (!freopen(errorFile.c_str(), "w", stderr)) _exit(126);
      if (!freopen("/dev/null", "r", stdin)) _exit(126);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    errors = readFile(errorFile);
  }
};

}  // namespace stabcrit::testing
