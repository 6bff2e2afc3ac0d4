// doscmd run as the system runs it: "doscmd /C <command line>" in a working
// directory, its output read back as bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

const std::string Doscmd = std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd";

using stabcrit::testing::fileBytes;
using stabcrit::testing::ProgramResult;
using stabcrit::testing::runProgram;
using stabcrit::testing::writeBytes;

class DoscmdTest : public ::testing::Test {
 protected:
  // Runs doscmd with the arguments in the working directory, the data
  // directory as STABCRIT_DATA_DIR and the bin directory first on PATH; its
  // standard output and error together.
  ProgramResult run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    const char* path = std::getenv("PATH");
    return runProgram({.program = Doscmd,
                       .arguments = arguments,
                       .directory = work_,
                       .environment = {{"STABCRIT_DATA_DIR", data_.string()},
                                       {"PATH", bin_.string() + ":" + (path ? path : "/usr/bin:/bin")}},
                       .input = input,
                       .errorsWithOutput = true});
  }
  ProgramResult command(const std::string& line, const std::string& input = "") const {
    return run({"/C", line}, input);
  }

  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const stabcrit::testing::TempDirectory workDirectory_{"doscmd-work"}, dataDirectory_{"doscmd-data"},
      binDirectory_{"doscmd-bin"};
  const fs::path& work_ = workDirectory_.path();
  const fs::path& data_ = dataDirectory_.path();
  const fs::path& bin_ = binDirectory_.path();
};

const std::string OneCopied = "        1 file(s) copied\r\n";
const std::string NoneCopied = "        0 file(s) copied\r\n";

TEST_F(DoscmdTest, CopyWithPlusJoinsTheSourcesInAsciiMode) {
  writeBytes(work_ / "work1.bas",
             "1 Xmin= 0\r\n2 Xmax= 1\r\n\x1a"
             "after the end");
  writeBytes(work_ / "bucl2.bas", "20 SYSTEM\r\n");
  ProgramResult r = command("copy work1.bas + bucl2.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n2 Xmax= 1\r\n20 SYSTEM\r\n\x1a");
}

TEST_F(DoscmdTest, ASourceMissingHereIsTakenFromTheDataDirectory) {
  writeBytes(work_ / "work1.bas", "1 Xmin= 0\r\n");
  writeBytes(data_ / "bucl2.bas", "20 SYSTEM\r\n\x1a");
  ProgramResult r = command("copy work1.bas + bucl2.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n20 SYSTEM\r\n\x1a");
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"work.bas", "work1.bas"}));
}

TEST_F(DoscmdTest, PlainCopyTakesTheBytesAndReplacesTheDestination) {
  const std::string bytes("F1(x)\r\n\x1a\0tail", 13);
  writeBytes(work_ / "FUNC.DAT", bytes);
  writeBytes(work_ / "DAT", "old function");
  ProgramResult r = command("COPY func.dat DAT.");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(fileBytes(work_ / "DAT"), bytes);
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"DAT", "FUNC.DAT"}));
}

TEST_F(DoscmdTest, AMissingSourceIsReportedAndTheDestinationStays) {
  writeBytes(work_ / "work1.bas", "1 Xmin= 0\r\n");
  writeBytes(work_ / "work.bas", "previous work program");
  ProgramResult r = command("copy work1.bas + nothere.bas,work.bas ");
  EXPECT_EQ(r.output, "File not found - NOTHERE.BAS\r\n" + NoneCopied);
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "previous work program");

  r = command("copy gone.dat work.bas");
  EXPECT_EQ(r.output, "File not found - GONE.DAT\r\n" + NoneCopied);
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "previous work program");
}

TEST_F(DoscmdTest, ACopyIntoAMissingDirectoryLeavesNothingBehind) {
  writeBytes(work_ / "a.dat", "a");
  ProgramResult r = command("copy a.dat nodir\\b.dat");
  EXPECT_EQ(r.output, "Path not found\r\n" + NoneCopied);
  EXPECT_EQ(workFiles(), std::vector<std::string>{"a.dat"});
}

TEST_F(DoscmdTest, EraseDeletesByDosNameAndWildcard) {
  writeBytes(work_ / "data", "1\r\n");
  writeBytes(work_ / "work.bas", "x");
  writeBytes(work_ / "work1.bas", "x");
  writeBytes(work_ / "keep.dat", "x");
  EXPECT_EQ(command("erase DATA").output, "");
  EXPECT_EQ(command("del WORK*.BAS").output, "");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"keep.dat"});
}

TEST_F(DoscmdTest, EraseOfAMissingFileSaysFileNotFoundAndSucceeds) {
  for (const char* line : {"erase work.bas", "erase *.bak"}) {
    ProgramResult r = command(line);
    EXPECT_EQ(r.output, "File not found\r\n") << line;
    EXPECT_EQ(r.status, 0) << line;
  }
}

TEST_F(DoscmdTest, EraseOfEverythingAsksFirst) {
  writeBytes(work_ / "a.dat", "x");
  ProgramResult r = command("erase *.*", "n\n");
  EXPECT_EQ(r.output, "All files in directory will be deleted!\r\nAre you sure (Y/N)?\r\n");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"a.dat"});
  command("erase *.*", "y\n");
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(DoscmdTest, AnUnknownCommandIsABadCommand) {
  ProgramResult r = command("NOSUCHPROGRAM work.bas");
  EXPECT_EQ(r.output, "Bad command or file name\r\n");
  EXPECT_NE(r.status, 0);
}

TEST_F(DoscmdTest, AProgramIsFoundByItsDosNameAndGetsTheRestOfTheLine) {
  fs::path script = bin_ / "kestrolx";
  writeBytes(script, "#!/bin/sh\nprintf '%s|' \"$@\"\nexit 3\n");
  fs::permissions(script, fs::perms::owner_all);
  for (const char* line : {"KESTROLX.EXE work.bas  DAT.", "kestrolx work.bas DAT.", "KestrolX.com work.bas DAT."}) {
    ProgramResult r = command(line);
    EXPECT_EQ(r.output, "work.bas|DAT.|") << line;
    EXPECT_EQ(r.status, 3) << line;
  }
}

TEST_F(DoscmdTest, TheCurrentDirectoryComesBeforePath) {
  writeBytes(bin_ / "tool", "#!/bin/sh\necho path\n");
  writeBytes(work_ / "TOOL", "#!/bin/sh\necho here\n");
  fs::permissions(bin_ / "tool", fs::perms::owner_all);
  fs::permissions(work_ / "TOOL", fs::perms::owner_all);
  EXPECT_EQ(command("tool.exe").output, "here\n");
}

TEST_F(DoscmdTest, WithoutSlashCItPrintsUsageAndExitsWithTwo) {
  ProgramResult r = run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage"), std::string::npos);
}

}  // namespace
