#pragma once
// The built stabcrit run as the scripted run does, for inputs that try to
// break it: a working directory of its own (`work`, inside a scratch folder,
// so a file that escapes it can be looked for beside it), keys from a script,
// every screen dumped, optionally under a wrapper command (unshare, setpriv),
// and a time limit, so that a hang fails the test instead of stopping it.
// Stand-in editors and runners go in a companion directory of the run's own;
// a program put in the working directory is a planted one, which must never run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/companion_programs.h"
#include "support/scripted_run.h"

namespace stabcrit::testing {

namespace fs = std::filesystem;

// Keys from the first Function menu (the bar on item 6): the own function with
// the interval dialog's defaults (0 to 6.28 by 0.01). The spare Enter goes to
// the work program when it waits for a key after an error, and is passed over
// by the graph otherwise; then Esc leaves the graph and Esc ends the work.
inline const std::string OwnFunctionKeys = "<Enter> <Enter> <Enter> <Enter> <Enter> <Enter> <Esc> <Esc>";
// Item 7 from the first menu, the first file of the list; the bar then stands
// on item 1, and five Downs bring it to item 6.
inline const std::string ReadFirstFileKeys = "<Down> <Enter> <Enter> ";
inline const std::string FromItemOneToOwnFunction = "<Down> <Down> <Down> <Down> <Down> ";
// Item 8 from the first menu.
inline const std::string SaveKeys = "<Down> <Down> <Enter> ";

// The editor the own function runs: one that leaves DAT as it is.
inline const std::string KeepingEditor = "#!/bin/sh\nexit 0\n";

struct HostileRun : ScriptedRun {
  static constexpr int TimedOut = -2;
  fs::path work = directory / "work";
  std::vector<std::string> wrapper;  // run stabcrit as the last argument of this command
  std::chrono::seconds limit{60};
  long maxResidentKilobytes = 0;  // after finish()
  CompanionPrograms programs;

  HostileRun() { fs::create_directories(work); }

  void put(const std::string& name, const std::string& bytes) const { writeFile("work/" + name, bytes); }
  // A stand-in companion program, found before the built one.
  void putProgram(const std::string& name, const std::string& script) const { programs.put(name, script); }
  // An executable in the working directory, as an archive could bring one.
  void plant(const std::string& name, const std::string& script) const {
    put(name, script);
    ::chmod((work / name).c_str(), 0755);
  }
  std::string bytesOf(const std::string& name) const { return readFile(work / name); }
  bool has(const std::string& name) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(work / name, ec));
  }
  // The names in the working directory.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(work)) out.insert(entry.path().filename().string());
    return out;
  }

  // All screens, one after the other.
  std::string allScreens() const {
    std::string out;
    for (int n = 1; n <= dumpCount(); ++n) out += dumpText(n);
    return out;
  }
  bool screensShow(const std::string& text) const { return allScreens().find(text) != std::string::npos; }
  // The first screen that shows text, 0 when none does.
  int firstScreenWith(const std::string& text) const {
    for (int n = 1; n <= dumpCount(); ++n)
      if (dumpText(n).find(text) != std::string::npos) return n;
    return 0;
  }
  std::string lastScreen() const { return dumpCount() > 0 ? dumpText(dumpCount()) : std::string(); }

  void start(const std::string& keys, const std::vector<std::string>& environment = {}) {
    writeFile("keys.txt", keys);
    const std::string program = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabcrit";
    const std::string errorFile = (directory / "stderr.txt").string();
    std::vector<std::string> command = wrapper;
    command.push_back(program);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (chdir(work.c_str()) != 0) _exit(126);
      unsetenv("COMSPEC");
      setenv("STABCRIT_KEYS", (directory / "keys.txt").c_str(), 1);
      setenv("STABCRIT_SCREENS", screens.c_str(), 1);
      setenv(platform::CompanionDirectoryVariable, programs.path().c_str(), 1);
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      if (!freopen(errorFile.c_str(), "w", stderr)) _exit(126);
      if (!freopen("/dev/null", "r", stdin)) _exit(126);
      std::vector<char*> argv;
      for (std::string& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    setpgid(pid_, pid_);  // whichever of the two comes first
  }

  // Waits for the end within the limit; a run that outlives it is killed and
  // its status is TimedOut. The largest resident size of the program (or of a
  // child it waited for) is noted.
  void finish() {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    struct rusage usage {};
    for (;;) {
      const pid_t done = wait4(pid_, &raw, WNOHANG, &usage);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, &raw, 0);
        status = TimedOut;
        errors = readFile(directory / "stderr.txt");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    maxResidentKilobytes = usage.ru_maxrss;
    errors = readFile(directory / "stderr.txt");
  }

  void run(const std::string& keys, const std::vector<std::string>& environment = {}) {
    start(keys, environment);
    finish();
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A test name made of a case's description: its letters and digits, '_' between words.
inline std::string caseName(const std::string& what) {
  std::string name;
  for (char c : what) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// What a failing case prints: the screens it went through.
inline std::string screensOf(const HostileRun& run) {
  return "status " + std::to_string(run.status) + ", stderr: " + run.errors + "\nlast screen:\n" + run.lastScreen();
}

}  // namespace stabcrit::testing
