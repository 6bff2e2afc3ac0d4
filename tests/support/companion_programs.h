#pragma once
// Stand-in companion programs for tests (an editor, a work-program runner, a
// command processor): a directory of their own, which STABCRIT_PROGRAM_DIR
// names so that the command processor finds them before the built programs.
// The working directory is never searched for programs, so a stand-in cannot
// simply be put there.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos/program_lookup.h"
#include "support/temp_directory.h"

namespace stabcrit::testing {

class CompanionPrograms {
 public:
  CompanionPrograms() : directory_("stabcrit-programs") {}

  // An executable script `name` in the directory.
  std::filesystem::path put(const std::string& name, const std::string& script) const {
    const std::filesystem::path program = directory_.write(name, script);
    ::chmod(program.c_str(), 0755);
    return program;
  }
  // A copy of an executable file under `name`.
  std::filesystem::path copy(const std::filesystem::path& from, const std::string& name) const {
    const std::filesystem::path program = directory_.path() / name;
    std::filesystem::copy_file(from, program, std::filesystem::copy_options::overwrite_existing);
    ::chmod(program.c_str(), 0755);
    return program;
  }

  const std::filesystem::path& path() const { return directory_.path(); }
  // NAME=value, for the environment of a program the test starts.
  std::string environmentEntry() const {
    return std::string(platform::CompanionDirectoryVariable) + "=" + directory_.path().string();
  }

 private:
  TempDirectory directory_;
};

// The companion directory named in this process's environment while it lives,
// for tests whose own machine starts the command processor; the variable's
// previous value comes back afterwards.
class CompanionProgramsInEnvironment : public CompanionPrograms {
 public:
  CompanionProgramsInEnvironment() {
    if (const char* old = std::getenv(platform::CompanionDirectoryVariable)) saved_ = old;
    ::setenv(platform::CompanionDirectoryVariable, path().c_str(), 1);
  }
  ~CompanionProgramsInEnvironment() {
    if (saved_) ::setenv(platform::CompanionDirectoryVariable, saved_->c_str(), 1);
    else ::unsetenv(platform::CompanionDirectoryVariable);
  }
  CompanionProgramsInEnvironment(const CompanionProgramsInEnvironment&) = delete;
  CompanionProgramsInEnvironment& operator=(const CompanionProgramsInEnvironment&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace stabcrit::testing
