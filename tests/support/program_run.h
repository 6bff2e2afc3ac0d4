#pragma once
// Runs a built program (doscmd, kestrol, stabscan ...) to its end, as a
// shell would: its arguments, its working directory, a few environment
// variables set, bytes on its standard input; then gives its exit status and
// what it wrote. Its output goes through files of a scratch directory of the
// helper's own, so nothing appears in the program's working directory and no
// pipe can fill up.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_directory.h"

namespace stabcrit::testing {

// Every member has its default, so that a call names only what it needs, in
// this order: runProgram({.program = p, .arguments = {"x"}, .directory = d}).
struct ProgramCall {
  std::string program{};
  std::vector<std::string> arguments{};
  std::filesystem::path directory = ".";
  std::vector<std::pair<std::string, std::string>> environment{};  // set for the program
  std::string input{};                                             // standard input
  bool errorsWithOutput = false;     // standard error into `output` too, interleaved as written
  std::vector<std::string> unset{};  // environment variables the program must not see
  std::filesystem::path outputTo{};  // an existing file (a device) as standard output instead of `output`
  // When set, a program still running after this long is killed and its
  // status is TimedOut: a hang fails the test instead of stopping it.
  std::chrono::seconds limit{0};
};

struct ProgramResult {
  static constexpr int TimedOut = -2;
  int status = -1;  // the exit status as a shell gives it: 128 + the signal that ended it
  std::string output;
  std::string errors;
};

// The exit status of the child as a shell gives it, once it has ended; -1
// when it cannot be waited for; TimedOut, after killing it, once `limit`
// (when set) has passed.
inline int waitForProgram(pid_t child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int raw = 0;;) {
    const pid_t done = ::waitpid(child, &raw, limit.count() > 0 ? WNOHANG : 0);
    if (done == child) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (done < 0 && errno != EINTR) return -1;
    if (limit.count() > 0 && std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &raw, 0);
      return ProgramResult::TimedOut;
    }
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline ProgramResult runProgram(const ProgramCall& call) {
  const TempDirectory scratch("program-run");
  const std::filesystem::path in = scratch.write("stdin", call.input);
  const std::filesystem::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    const int inFd = ::open(in.c_str(), O_RDONLY);
    const int outFd = call.outputTo.empty() ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                            : ::open(call.outputTo.c_str(), O_WRONLY);
    const int errFd = call.errorsWithOutput ? outFd : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0) ::_exit(126);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    if (::chdir(call.directory.c_str()) != 0) ::_exit(126);
    for (const std::string& name : call.unset) ::unsetenv(name.c_str());
    for (const auto& [name, value] : call.environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> words{call.program};
    words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(call.program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramResult result;
  if (child > 0) result.status = waitForProgram(child, call.limit);
  result.output = fileBytes(out);
  result.errors = fileBytes(err);
  return result;
}

}  // namespace stabcrit::testing
