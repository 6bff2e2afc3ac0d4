#pragma once
// Scratch directories for tests: each case gets a fresh one under the system's
// temporary directory (the cases run as parallel processes), removed with
// everything in it at the end.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/file_bytes.h"

namespace stabcrit::testing {

class TempDirectory {
 public:
  explicit TempDirectory(const std::string& label = "stabcrit") {
    std::string pattern = (std::filesystem::temp_directory_path() / (label + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory " + pattern);
    path_ = std::filesystem::canonical(pattern);
  }
  ~TempDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    writeBytes(path_ / name, bytes);
    return path_ / name;
  }
  std::string read(const std::string& name) const { return fileBytes(path_ / name); }

 private:
  std::filesystem::path path_;
};

// Makes a directory the current one for its lifetime.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& directory) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~CurrentDirectory() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace stabcrit::testing
