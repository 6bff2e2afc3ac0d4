#pragma once
// The one directory a fuzz target lets the code under test touch.
//
// Layout: <temp>/stabcrit-fuzz-XXXXXX/work. The outer directory holds nothing
// but work/, so an entry that appears beside it is a file that escaped the
// directory it was confined to. Created on first use, removed when the process
// ends normally; a crashed run leaves it for inspection.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace stabcrit::fuzz {

class ScratchDirectory {
 public:
  // The process-wide instance: libFuzzer calls the target many times in one
  // process, and creating a directory per input would dominate the run.
  static ScratchDirectory& instance() {
    static ScratchDirectory directory;
    return directory;
  }

  const std::filesystem::path& outer() const { return outer_; }
  const std::filesystem::path& work() const { return work_; }

  // Empties work/ so that each input starts from the same files.
  void clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(work_, ec))
      std::filesystem::remove_all(entry.path(), ec);
  }

  // Whether anything but work/ stands in the outer directory.
  bool somethingEscaped() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(outer_, ec))
      if (entry.path().filename() != "work") return true;
    return false;
  }

  // Aborts (a finding for libFuzzer) when something escaped.
  void requireNothingEscaped(const char* what) const {
    if (!somethingEscaped()) return;
    std::fprintf(stderr, "%s wrote outside %s\n", what, work_.c_str());
    std::abort();
  }

  void enterWork() const { changeTo(work_); }
  void enterOuter() const { changeTo(outer_); }

  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  ScratchDirectory() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "stabcrit-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    outer_ = pattern;
    work_ = outer_ / "work";
    std::filesystem::create_directory(work_);
  }
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(ec), ec);
    std::filesystem::remove_all(outer_, ec);
  }

  static void changeTo(const std::filesystem::path& directory) {
    if (::chdir(directory.c_str()) != 0) {
      std::perror(directory.c_str());
      std::abort();
    }
  }

  std::filesystem::path outer_;
  std::filesystem::path work_;
};

}  // namespace stabcrit::fuzz
