/*
 * Checks how a command processor is chosen from a ProgramPlaces value: COMSPEC first, then a
 * doscmd from the companion, program, install and PATH directories, in that order. The fixture
 * builds the directories under a fresh temporary root; tests put small scripts in them and compare
 * the path found with the one just written. Where order matters, candidates are mostly added from
 * the lowest priority upwards, so that a new file has to displace the previous answer. Failed
 * lookups surface as BasicError, whose number and text are examined.
 */
#include "platform/dos/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/basic/basic_error.h"

using stabcrit::platform::BasicError;
using stabcrit::platform::findCommandProcessor;
using stabcrit::platform::programDirectories;
using stabcrit::platform::ProgramPlaces;

namespace {

namespace fs = std::filesystem;

// Four directories that may hold a doscmd: the companion directory, beside
// the program, the install bin directory and one on PATH.
class CommandProcessorLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own: the test cases run as parallel processes.
    std::string pattern = (fs::path(::testing::TempDir()) / "program_lookup-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a mutable string, and root can be
    // taken from it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const char* name : {"companion", "exe", "install", "path"}) fs::create_directories(root / name);
    places.executableDirectory = (root / "exe").string();
    places.installBinDirectory = (root / "install").string();
    // The first entry does not exist, so a search of PATH has to pass over it to reach the real
    // directory.
    places.searchPath = "/nonexistent:" + (root / "path").string();
  }
  void TearDown() override { fs::remove_all(root); }

  // Writes a script and returns its full path, the value a lookup is expected to give. chmod runs
  // after the stream has closed because a file created by ofstream gets no execute bit.
  std::string program(const char* directory, const char* name = "doscmd", int mode = 0755) {
    const fs::path path = root / directory / name;
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), static_cast<mode_t>(mode));
    return path.string();
  }

  fs::path root;
  ProgramPlaces places;
};

TEST_F(CommandProcessorLookup, ComspecIsTakenAsItStands) {
  // A doscmd that could be found must not win over an explicit COMSPEC. The absolute COMSPEC path
  // is not created by the test, so it comes back without having to exist.
  program("exe");
  places.comspec = "/somewhere/command.com";
  const auto found = findCommandProcessor(places);
  EXPECT_EQ(found.path, "/somewhere/command.com");
  EXPECT_FALSE(found.bundled);
}

TEST_F(CommandProcessorLookup, ABareComspecNameIsLookedUpWhereProgramsAreFound) {
  const std::string onPath = program("path", "mycmd");
  places.comspec = "mycmd";
  EXPECT_EQ(findCommandProcessor(places).path, onPath);
  // The name now exists twice, and the copy beside the program beats the one on PATH. bundled
  // stays false because the name came from COMSPEC.
  const std::string beside = program("exe", "mycmd");
  EXPECT_EQ(findCommandProcessor(places).path, beside);
  EXPECT_FALSE(findCommandProcessor(places).bundled);
}

TEST_F(CommandProcessorLookup, WithoutComspecTheBundledDoscmdIsFoundInOrder) {
  const std::string onPath = program("path");
  EXPECT_EQ(findCommandProcessor(places).path, onPath);
  const std::string installed = program("install");
  EXPECT_EQ(findCommandProcessor(places).path, installed);
  const std::string beside = program("exe");
  EXPECT_EQ(findCommandProcessor(places).path, beside);
  EXPECT_TRUE(findCommandProcessor(places).bundled);
  // Unset until here, the companion directory played no part in the lookups above; once filled, it
  // goes before the other three.
  places.companionDirectory = (root / "companion").string();
  const std::string companion = program("companion");
  EXPECT_EQ(findCommandProcessor(places).path, companion);
}

TEST_F(CommandProcessorLookup, AnEmptyComspecCountsAsUnset) {
  const std::string beside = program("exe");
  places.comspec = "";
  const auto found = findCommandProcessor(places);
  EXPECT_EQ(found.path, beside);
  EXPECT_TRUE(found.bundled);
}

// A program in the working directory must never be found, whatever PATH says.
TEST_F(CommandProcessorLookup, NoRelativeDirectoryIsEverSearched) {
  // Both names stand in the working directory and in its bin, so searching an empty, dot or bin
  // entry would hit one of them.
  const fs::path work = root / "work";
  fs::create_directories(work / "bin");
  for (const char* name : {"doscmd", "mycmd"}) {
    std::ofstream(work / name) << "#!/bin/sh\n";
    std::ofstream(work / "bin" / name) << "#!/bin/sh\n";
    chmod((work / name).c_str(), 0755);
    chmod((work / "bin" / name).c_str(), 0755);
  }
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  const std::string absolute = (root / "path").string();
  const std::string onPath = program("path");
  struct Case {
    const char* what;
    std::string searchPath;
    std::string companion;
  };
  const Case cases[] = {
      {"an empty entry first", ":" + absolute, ""},
      {"an empty entry last", absolute + ":", ""},
      {"an empty entry between", "/nonexistent::" + absolute, ""},
      {"a dot", ".:" + absolute, ""},
      {"a dot and slash", "./:" + absolute, ""},
      {"a relative directory", "bin:" + absolute, ""},
      {"a relative companion directory", absolute, "bin"},
      {"a dot as companion directory", absolute, "."},
  };
  for (const Case& c : cases) {
    places.searchPath = c.searchPath;
    places.companionDirectory = c.companion;
    // With these two empty, PATH holds the one absolute directory with a program in it: doscmd
    // must be found there, and mycmd must end in error 53.
    places.executableDirectory.clear();
    places.installBinDirectory.clear();
    for (const std::string& directory : programDirectories(places))
      EXPECT_EQ(directory.front(), '/') << c.what << ": " << directory;
    places.comspec.reset();
    EXPECT_EQ(findCommandProcessor(places).path, onPath) << c.what;
    places.comspec = "mycmd";
    try {
      // The lookup runs while the failure message is being built. If it throws, no failure is
      // recorded and the handler checks the error; only a lookup that returns fails the test.
      ADD_FAILURE() << c.what << ": found " << findCommandProcessor(places).path;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), 53) << c.what << ": " << e.what();
    }
  }
  fs::current_path(previous);
}

TEST_F(CommandProcessorLookup, ARelativeComspecPathIsRefusedWithError75) {
  // A relative name with a slash gets error 75 and is not searched for, unlike a bare name, which
  // gets 53 when nothing is found. The message has to quote the value.
  for (const char* comspec : {"./doscmd", "bin/doscmd", "../exe/doscmd"}) {
    program("exe");
    places.comspec = comspec;
    try {
      ADD_FAILURE() << comspec << ": found " << findCommandProcessor(places).path;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), 75) << comspec;
      EXPECT_NE(std::string(e.what()).find(comspec), std::string::npos) << e.what();
    }
  }
}

TEST_F(CommandProcessorLookup, ADoscmdThatIsNotExecutableIsPassedOver) {
  // The program's directory normally goes before the install directory, so it is the missing
  // execute bits of 0644 that let the installed copy win.
  program("exe", "doscmd", 0644);
  const std::string installed = program("install");
  EXPECT_EQ(findCommandProcessor(places).path, installed);
}

TEST_F(CommandProcessorLookup, NoComspecAndNoDoscmdIsError5) {
  try {
    findCommandProcessor(places);
    ADD_FAILURE() << "found a command processor";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_NE(std::string(e.what()).find("COMSPEC"), std::string::npos) << e.what();
  }
}

}  // namespace
