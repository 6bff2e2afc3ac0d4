#pragma once
// A fresh working directory, COMSPEC naming the built doscmd, and a machine
// with its window stack for the tests of the new-function screen and of the
// own-function action. A stand-in editor goes in the companion directory,
// where the command processor looks before the built kestrol2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "state/program_variables.h"
#include "support/companion_programs.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"
#include "toolbox/window_stack.h"

namespace stabcrit::testing {

class OwnFunctionFixture : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    if (const char* old = std::getenv("COMSPEC")) savedComspec_ = old;
    setenv("COMSPEC", (std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd").c_str(), 1);
  }
  void TearDown() override {
    if (savedComspec_) setenv("COMSPEC", savedComspec_->c_str(), 1);
    else unsetenv("COMSPEC");
    InTempDirectory::TearDown();
  }

  // The stand-in editor leaves `dat` as DAT, or no DAT at all.
  void useStandInEditor(const std::optional<std::string>& dat) {
    programs.copy(std::string(STABCRIT_TEST_SUPPORT_DATA) + "/kestrol2", "kestrol2");
    std::filesystem::remove("DAT");
    std::filesystem::remove("next_dat");
    if (dat) writeFile("next_dat", *dat);
  }

  CompanionProgramsInEnvironment programs;
  HeadlessMachine h;
  platform::Machine& machine = *h.machine;
  toolbox::WindowStack windows{machine};
  state::ProgramVariables variables;

 private:
  std::optional<std::string> savedComspec_;
};

}  // namespace stabcrit::testing
