#pragma once
// A fresh working directory, COMSPEC naming the built doscmd, and a machine
// with its window stack for the tests of the new-function screen and of the
// own-function action. The command processor looks for a program in the
// working directory first, so a stand-in editor put there wins over the
// built kestrol2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "state/program_variables.h"
#include "support/headless_machine.h"
#include "toolbox/window_stack.h"

namespace stabcrit::testing {

class OwnFunctionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("COMSPEC")) savedComspec_ = old;
    setenv("COMSPEC", (std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd").c_str(), 1);
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "stabcrit-function-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(directory_, ec);
    if (savedComspec_) setenv("COMSPEC", savedComspec_->c_str(), 1);
    else unsetenv("COMSPEC");
  }

  // The stand-in editor leaves `dat` as DAT, or no DAT at all.
  void useStandInEditor(const std::optional<std::string>& dat) {
    std::filesystem::copy_file(std::string(STABCRIT_TEST_SUPPORT_DATA) + "/kestrol2", "kestrol2",
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod("kestrol2", 0755);
    std::filesystem::remove("DAT");
    std::filesystem::remove("next_dat");
    if (dat) writeFile("next_dat", *dat);
  }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  HeadlessMachine h;
  platform::Machine& machine = *h.machine;
  toolbox::WindowStack windows{machine};
  state::ProgramVariables variables;

 private:
  std::optional<std::string> savedComspec_;
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

}  // namespace stabcrit::testing
