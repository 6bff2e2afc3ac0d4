#include "platform/dos/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/basic/basic_error.h"

using stabcrit::platform::BasicError;
using stabcrit::platform::findCommandProcessor;
using stabcrit::platform::ProgramPlaces;

namespace {

namespace fs = std::filesystem;

// Three directories that may hold a doscmd: beside the program, the install
// bin directory and one on PATH.
class CommandProcessorLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of its own: the test cases run as parallel processes.
    std::string pattern = (fs::path(::testing::TempDir()) / "program_lookup-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const char* name : {"exe", "install", "path"}) fs::create_directories(root / name);
    places.executableDirectory = (root / "exe").string();
    places.installBinDirectory = (root / "install").string();
    places.searchPath = "/nonexistent:" + (root / "path").string();
  }
  void TearDown() override { fs::remove_all(root); }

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
  program("exe");
  places.comspec = "/somewhere/command.com";
  const auto found = findCommandProcessor(places);
  EXPECT_EQ(found.path, "/somewhere/command.com");
  EXPECT_FALSE(found.bundled);
}

TEST_F(CommandProcessorLookup, ABareComspecNameIsLookedUpOnPath) {
  const std::string shell = program("path", "mycmd");
  places.comspec = "mycmd";
  EXPECT_EQ(findCommandProcessor(places).path, shell);
}

TEST_F(CommandProcessorLookup, WithoutComspecTheBundledDoscmdIsFoundInOrder) {
  const std::string onPath = program("path");
  EXPECT_EQ(findCommandProcessor(places).path, onPath);
  const std::string installed = program("install");
  EXPECT_EQ(findCommandProcessor(places).path, installed);
  const std::string beside = program("exe");
  EXPECT_EQ(findCommandProcessor(places).path, beside);
  EXPECT_TRUE(findCommandProcessor(places).bundled);
}

TEST_F(CommandProcessorLookup, ADoscmdThatIsNotExecutableIsPassedOver) {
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
