#pragma once
// Runs a test in a fresh temporary directory made the current one (the DOS
// current directory is the host's) and goes back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/temp_directory.h"

namespace stabcrit::testing {

class InTempDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::make_unique<TempDirectory>("stabcrit-test");
    current_ = std::make_unique<CurrentDirectory>(directory_->path());
  }
  void TearDown() override {
    current_.reset();
    directory_.reset();
  }

  static std::string fileBytes(const std::string& name) { return testing::fileBytes(name); }
  static void writeFile(const std::string& name, const std::string& bytes) { writeBytes(name, bytes); }
  const std::filesystem::path& directory() const { return directory_->path(); }

 private:
  std::unique_ptr<TempDirectory> directory_;
  std::unique_ptr<CurrentDirectory> current_;
};

}  // namespace stabcrit::testing
