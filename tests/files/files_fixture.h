#pragma once
// The fixture of the function-file tests: a fresh temporary directory as the
// current directory, a fresh headless machine with its window stack, and a
// scripted exchange with the screen: each time the program waits for a key
// with none queued, the next turn checks the screen and types its keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/machine/machine.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"
#include "toolbox/pop_menu.h"
#include "toolbox/window_stack.h"

namespace stabcrit::testing {

class FilesTest : public ::testing::Test {
 protected:
  using Check = std::function<void(const platform::Machine&)>;

  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "stabcrit-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = std::filesystem::canonical(pattern);
    std::filesystem::current_path(directory_);
    pc.display->setWaitHandler([this](const platform::Machine& machine) {
      if (turns_.empty()) return;
      auto [check, keys] = std::move(turns_.front());
      turns_.pop_front();
      if (check) check(machine);
      pc.display->feedScript(keys);
    });
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    makeWritable(directory_);
    std::filesystem::remove_all(directory_);
  }

  // When the program next waits for a key: run the check, then type the keys.
  FilesTest& turn(Check check, std::string keys) {
    turns_.emplace_back(std::move(check), std::move(keys));
    return *this;
  }
  FilesTest& keys(std::string keys) { return turn(nullptr, std::move(keys)); }
  bool allTurnsTaken() const { return turns_.empty(); }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string readFile(const std::filesystem::path& name) { return fileBytes(name); }
  // Every entry under the directory with its contents ("<dir>" for a
  // directory), to show that a failure changed nothing.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_)) {
      const std::string name = std::filesystem::relative(entry.path(), directory_).string();
      entries[name] = entry.is_directory() ? "<dir>" : readFile(entry.path());
    }
    return entries;
  }

  const std::filesystem::path& directory() const { return directory_; }

  static std::string cells(const platform::Machine& m, int row, int column, int count) {
    return testing::cells(m, row, column, count);
  }

  HeadlessMachine pc;
  platform::Machine& machine = *pc.machine;
  toolbox::WindowStack windows{machine};

 private:
  static void makeWritable(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    if (!std::filesystem::is_directory(path, ec) || std::filesystem::is_symlink(path, ec)) return;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) makeWritable(entry.path());
  }

  std::filesystem::path previous_;
  std::filesystem::path directory_;
  std::deque<std::pair<Check, std::string>> turns_;
};

}  // namespace stabcrit::testing
