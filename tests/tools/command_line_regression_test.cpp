// Command lines that the fuzz target found doscmd reading two ways: its
// arguments are stored NUL-separated, fed to the real doscmd, and it must
// take the command word and the program's arguments from one reading of the
// line. A malformed UTF-8 form of a blank (C0 A0) is no blank in either.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/companion_programs.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

const std::string Doscmd = std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd";

std::vector<std::string> argumentsIn(const std::string& regressionFile) {
  const std::string bytes = stabcrit::testing::fileBytes(fs::path(STABCRIT_TEST_DATA) / "regression" / regressionFile);
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(bytes.substr(start, end - start));
  words.push_back(bytes.substr(start));
  return words;
}

class CommandLineRegression : public ::testing::Test {
 protected:
  // doscmd's output (stdout and stderr) when run with the arguments in the work directory.
  std::string run(const std::vector<std::string>& arguments) const {
    return stabcrit::testing::runProgram(
               {.program = Doscmd,
                .arguments = arguments,
                .directory = work_,
                .environment = {{stabcrit::platform::CompanionDirectoryVariable, programs_.path().string()}},
                .errorsWithOutput = true})
        .output;
  }

  const stabcrit::testing::TempDirectory workDirectory_{"doscmd-regression"};
  const fs::path& work_ = workDirectory_.path();
  stabcrit::testing::CompanionPrograms programs_;
};

TEST_F(CommandLineRegression, AProgramGetsAMalformedBlankAsPartOfItsArgument) {
  programs_.put("p", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  EXPECT_EQ(run(argumentsIn("overlong_blank_after_the_program")), "[\xC0\xA0]");
}

TEST_F(CommandLineRegression, MalformedBlanksDoNotSplitTheCommandWord) {
  std::ofstream(work_ / "src") << "data";
  std::string output = run(argumentsIn("overlong_blanks_inside_the_command_word"));
  EXPECT_NE(output.find("Bad command or file name"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(work_ / "dst")) << "the line was read as COPY src dst";
}

}  // namespace
