// Command lines that the fuzz target found doscmd reading two ways: its
// arguments are stored NUL-separated, fed to the real doscmd, and it must
// take the command word and the program's arguments from one reading of the
// line. A malformed UTF-8 form of a blank (C0 A0) is no blank in either.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/companion_programs.h"

namespace {

namespace fs = std::filesystem;

const std::string Doscmd = std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd";

std::vector<std::string> argumentsIn(const std::string& regressionFile) {
  std::ifstream in(fs::path(STABCRIT_TEST_DATA) / "regression" / regressionFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(bytes.substr(start, end - start));
  words.push_back(bytes.substr(start));
  return words;
}

class CommandLineRegression : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "doscmd-regression-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
  }
  void TearDown() override { fs::remove_all(work_); }

  // doscmd's output (stdout and stderr) when run with the arguments in the work directory.
  std::string run(const std::vector<std::string>& arguments) const {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      if (::chdir(work_.c_str()) != 0) ::_exit(126);
      ::setenv(stabcrit::platform::CompanionDirectoryVariable, programs_.path().c_str(), 1);
      std::vector<std::string> words{Doscmd};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ::execv(Doscmd.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return output;
  }

  fs::path work_;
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
