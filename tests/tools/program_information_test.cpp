// What every installed program answers to --help, --version and to an
// argument it does not take, and that stabcrit's help names every setting the
// code reads from the environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "about/installation.h"
#include "support/program_run.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using stabcrit::testing::ProgramResult;

// Starts each of the five built programs as a child process and checks its exit status, stdout and
// stderr for --help, --version and an unknown option; stabcrit also gets stray arguments. The
// fixture runs them in a temporary directory, so a file left there by --help shows up. The last
// test reads C++ sources as text, collects the environment names found in them and looks for each
// in the help of the program they belong to.
const char* const Programs[] = {"stabcrit", "doscmd", "kestrol", "kestrol2", "stabscan"};

class ProgramInformation : public ::testing::Test {
 protected:
  ProgramResult run(const std::string& program, const std::vector<std::string>& arguments) const {
    return stabcrit::testing::runProgram({.program = std::string(STABCRIT_BUILD_BIN_DIR) + "/" + program,
                                          .arguments = arguments,
                                          .directory = work_.path()});
  }
  // Sees only what lands in the directory that run() starts the programs in; a file written
  // elsewhere goes unnoticed.
  bool workingDirectoryIsEmpty() const { return fs::is_empty(work_.path()); }

  // googletest builds a new fixture for each test, so each test begins with its own directory,
  // while the programs looped over within one test share it.
  stabcrit::testing::TempDirectory work_{"program-information"};
};

TEST_F(ProgramInformation, EveryProgramAnswersHelpOnStdoutWithItsUsage) {
  for (const std::string program : Programs) {
    const ProgramResult help = run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_TRUE(help.output.starts_with("Usage: " + program)) << program << ":\n" << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos) << program;
    EXPECT_EQ(help.errors, "") << program;
    EXPECT_TRUE(workingDirectoryIsEmpty()) << program << " --help left files behind";
  }
}

TEST_F(ProgramInformation, EveryProgramGivesTheProjectVersion) {
  const std::string version(stabcrit::about::Version);
  // regex_match must cover the whole string, so "1.2" or "1.2.3-rc" stops the test here, before
  // the version is built into the expected answers.
  ASSERT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)"))) << version;
  for (const std::string program : Programs) {
    const ProgramResult answer = run(program, {"--version"});
    EXPECT_EQ(answer.status, 0) << program;
    // With version 1.2.3, stabcrit answers "stabcrit 1.2.3" and doscmd "doscmd (stabcrit) 1.2.3".
    const std::string expected = program == "stabcrit" ? "stabcrit " + version : program + " (stabcrit) " + version;
    EXPECT_EQ(answer.output, expected + "\n") << program;
  }
}

// An option a program does not know is a mistake to say so about: stabcrit
// in particular must not start its screens over it.
TEST_F(ProgramInformation, AnUnknownOptionIsNamedWithTheWayToTheHelpAndStatusTwo) {
  for (const std::string program : Programs) {
    const ProgramResult answer = run(program, {"--no-such-option"});
    EXPECT_EQ(answer.status, 2) << program;
    EXPECT_EQ(answer.output, "") << program;
    EXPECT_NE(answer.errors.find("--no-such-option"), std::string::npos) << program << ": " << answer.errors;
    EXPECT_NE(answer.errors.find(program + " --help"), std::string::npos) << program << ": " << answer.errors;
  }
}

TEST_F(ProgramInformation, StabcritTakesNoOtherArgument) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"DAT"}, "unknown argument 'DAT'"},
      {{"-h"}, "unknown argument '-h'"},
      {{"--help", "--version"}, "too many arguments"},
      {{"--version", "extra"}, "too many arguments"},
  };
  for (const Case& c : cases) {
    const ProgramResult answer = run("stabcrit", c.arguments);
    // The first argument labels a failure, so a case needs at least one argument.
    EXPECT_EQ(answer.status, 2) << c.arguments[0];
    EXPECT_EQ(answer.output, "") << c.arguments[0];
    EXPECT_NE(answer.errors.find(c.says), std::string::npos) << answer.errors;
  }
}

// The names that `getenv("NAME")` and its wrappers (getEnvironment,
// envOrEmpty) read in the sources below `folders`, and those that a constant
// holds for them (CompanionDirectoryVariable = "NAME").
std::set<std::string> environmentNamesReadIn(const std::vector<fs::path>& folders) {
  // Group 1 is the quoted name: getenv("HOME") yields HOME. A call that passes a constant has no
  // quote after the parenthesis and is missed here, which is why the second pattern looks at the
  // constants. The delimiter "re" is needed because the pattern itself contains )".
  const std::regex read(R"re(\b[A-Za-z]*[eE]nv[A-Za-z]*\("([A-Z][A-Z0-9_]*)"\))re");
  const std::regex named(R"re(\b[A-Za-z]*Variable\s*=\s*"([A-Z][A-Z0-9_]*)")re");
  std::set<std::string> names;
  for (const fs::path& folder : folders) {
    // The iterator throws when a folder does not exist, so a moved source folder fails the test
    // instead of yielding no names.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      const std::string text = stabcrit::testing::fileBytes(entry.path());
      for (const std::regex* pattern : {&read, &named})
        for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) names.insert((*it)[1]);
    }
  }
  return names;
}

TEST_F(ProgramInformation, TheHelpNamesEveryEnvironmentVariableTheProgramReads) {
  const fs::path source(STABCRIT_SOURCE_DIR);
  // doscmd finds programs and the data directory through the DOS layer.
  struct Case {
    const char* program;
    std::vector<fs::path> sources;
  } cases[] = {
      {"stabcrit", {source / "src"}},
      {"doscmd", {source / "tools" / "doscmd", source / "src" / "platform" / "dos"}},
      {"kestrol2", {source / "tools" / "kestrol2"}},
  };
  for (const Case& c : cases) {
    const std::set<std::string> names = environmentNamesReadIn(c.sources);
    // Without this check, patterns that no longer match anything would leave the loop below empty
    // and the test passing.
    EXPECT_FALSE(names.empty()) << c.program;
    const std::string help = run(c.program, {"--help"}).output;
    for (const std::string& name : names) EXPECT_NE(help.find(name), std::string::npos) << c.program << ": " << name;
  }
}

}  // namespace
