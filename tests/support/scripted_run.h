#pragma once
// Runs the built stabcrit as the scripted run does: in a fresh temporary
// working directory, keys from a script file, screens dumped to a folder.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/program_run.h"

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

  void writeFile(const std::string& name, const std::string& bytes) const { writeBytes(directory / name, bytes); }
  std::string readFile(const std::filesystem::path& path) const { return fileBytes(path); }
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
    writeBytes(keyFile, keys);
    ProgramCall call{
        .program = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabcrit", .directory = directory, .unset = {"COMSPEC"}};
    call.environment = {{"STABCRIT_KEYS", keyFile.string()}, {"STABCRIT_SCREENS", screens.string()}};
    for (const std::string& entry : environment) {
      const std::size_t equals = entry.find('=');
      call.environment.emplace_back(entry.substr(0, equals),
                                    equals == std::string::npos ? "" : entry.substr(equals + 1));
    }
    const ProgramResult result = runProgram(call);
    status = result.status;
    errors = result.errors;
  }
};

}  // namespace stabcrit::testing
