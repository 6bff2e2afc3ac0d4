#pragma once
// Runs a built program with arguments in a directory, its stdin /dev/null,
// and gives its exit status and what it wrote on stdout and stderr.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace stabcrit::testing {

struct ProgramOutput {
  int status = -1;  // 128 + the signal when one ended it
  std::string out;
  std::string err;
};

inline ProgramOutput runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& directory) {
  const std::filesystem::path outFile = directory / ".stdout", errFile = directory / ".stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::dup2(in, 0);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  ProgramOutput run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.out = fileBytes(outFile);
  run.err = fileBytes(errFile);
  std::error_code ec;
  std::filesystem::remove(outFile, ec);
  std::filesystem::remove(errFile, ec);
  return run;
}

}  // namespace stabcrit::testing
