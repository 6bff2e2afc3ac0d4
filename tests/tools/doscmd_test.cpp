// doscmd run as the system runs it: "doscmd /C <command line>" in a working
// directory, its output read back as bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Checks doscmd's built-in copy and erase and its search for outside programs by what a child
// process prints, returns and leaves on disk. A test fills up to three temporary directories
// (work, data, bin), may set searchPath_ or companion_, then calls command(), which goes through
// run() to start a new doscmd. Nothing carries over between two calls but the files and those two
// members, so they must be set before the call they are meant for. Expected texts are compared
// byte for byte, with the CR LF that doscmd's own messages end in.
const std::string Doscmd = std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd";

using stabcrit::testing::fileBytes;
using stabcrit::testing::ProgramResult;
using stabcrit::testing::runProgram;
using stabcrit::testing::writeBytes;

// GoogleTest builds a new fixture for each test, so directories, searchPath_ and companion_ start
// afresh and no test depends on another's order.
class DoscmdTest : public ::testing::Test {
 protected:
  // Runs doscmd with the arguments in the working directory, the data
  // directory as STABCRIT_DATA_DIR and the bin directory first on PATH (or
  // searchPath_ as PATH, and companion_ as the companion directory); its
  // standard output and error together.
  ProgramResult run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    // getenv gives null when PATH is unset, and joining a null pointer to a string is undefined,
    // hence the fallback below.
    const char* path = std::getenv("PATH");
    std::vector<std::pair<std::string, std::string>> environment = {
        {"STABCRIT_DATA_DIR", data_.string()},
        {"PATH", searchPath_.value_or(bin_.string() + ":" + (path ? path : "/usr/bin:/bin"))}};
    // STABCRIT_PROGRAM_DIR is also in the unset list below, which keeps a value from the
    // developer's own shell out of the tests. The companion test relies on a value given here
    // winning over that removal.
    if (companion_) environment.emplace_back("STABCRIT_PROGRAM_DIR", *companion_);
    return runProgram({.program = Doscmd,
                       .arguments = arguments,
                       .directory = work_,
                       .environment = environment,
                       .input = input,
                       .errorsWithOutput = true,
                       .unset = {"STABCRIT_PROGRAM_DIR"}});
  }
  // The whole line travels as one argument, so its inner and trailing blanks reach doscmd as
  // written.
  ProgramResult command(const std::string& line, const std::string& input = "") const {
    return run({"/C", line}, input);
  }

  // Directory iteration has no fixed order, so the names are sorted by byte value: capitals come
  // before small letters, and "work.bas" before "work1.bas" because '.' is less than '1'. Links
  // and directories are listed too.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The file must be written first and then made executable; owner_all replaces its mode with
  // 0700.
  static void putProgram(const fs::path& file, const std::string& script) {
    writeBytes(file, script);
    fs::permissions(file, fs::perms::owner_all);
  }

  const stabcrit::testing::TempDirectory workDirectory_{"doscmd-work"}, dataDirectory_{"doscmd-data"},
      binDirectory_{"doscmd-bin"};
  // These references bind to paths inside the TempDirectory members, which must therefore stay
  // declared above them.
  const fs::path& work_ = workDirectory_.path();
  const fs::path& data_ = dataDirectory_.path();
  const fs::path& bin_ = binDirectory_.path();
  // When set, this replaces PATH entirely, so bin_ is then searched only if the test puts it in.
  std::optional<std::string> searchPath_;
  std::optional<std::string> companion_;
};

const std::string OneCopied = "        1 file(s) copied\r\n";
const std::string NoneCopied = "        0 file(s) copied\r\n";

TEST_F(DoscmdTest, CopyWithPlusJoinsTheSourcesInAsciiMode) {
  // The literal is split after \x1a because a hex escape takes every hex digit that follows: the
  // "af" of "after" would otherwise become part of it.
  writeBytes(work_ / "work1.bas",
             "1 Xmin= 0\r\n2 Xmax= 1\r\n\x1a"
             "after the end");
  writeBytes(work_ / "loop.bas", "20 SYSTEM\r\n");
  ProgramResult r = command("copy work1.bas + loop.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(r.status, 0);
  // The first source counts only up to its 1A, which leaves 22 bytes; the 11 of loop.bas follow
  // and one 1A closes the file, 34 bytes in all, although loop.bas had no 1A itself.
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n2 Xmax= 1\r\n20 SYSTEM\r\n\x1a");
}

TEST_F(DoscmdTest, ASourceMissingHereIsTakenFromTheDataDirectory) {
  writeBytes(work_ / "work1.bas", "1 Xmin= 0\r\n");
  // This source ends in 1A already, and the result must still hold one such byte, not two.
  writeBytes(data_ / "bucl2.bas", "20 SYSTEM\r\n\x1a");
  ProgramResult r = command("copy work1.bas + bucl2.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n20 SYSTEM\r\n\x1a");
  // The source from the data directory is read in place; no copy of it appears here.
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"work.bas", "work1.bas"}));
}

// The search loop is the program's own: one left in the working directory by
// an archive (here one that would rewrite KEEP.DAT) is never joined in.
TEST_F(DoscmdTest, TheShippedSearchLoopComesFromTheDataDirectoryNeverFromHere) {
  writeBytes(work_ / "work1.bas", "1 Xmin= 0\r\n");
  // Names match whatever their case, so this file would answer to "bucl2.bas" if the working
  // directory were searched for it.
  writeBytes(work_ / "BUCL2.BAS", "20 OPEN \"KEEP.DAT\" FOR OUTPUT AS #1\r\n");
  writeBytes(data_ / "bucl2.bas", "20 SYSTEM\r\n");
  ProgramResult r = command("copy work1.bas + bucl2.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n20 SYSTEM\r\n\x1a");
}

// A destination that is a link is replaced as a name; a source that is not a
// regular file is refused at once (a copy that waited would be ended by the
// test's time limit).
TEST_F(DoscmdTest, CopyReplacesALinkAndRefusesAFifoWithoutWaiting) {
  writeBytes(data_ / "outside.txt", "outside");
  writeBytes(work_ / "work1.bas", "1 Xmin= 0\r\n");
  // A copy that opened work.bas for writing would follow the link and overwrite outside.txt.
  fs::create_symlink(data_ / "outside.txt", work_ / "work.bas");
  ProgramResult r = command("copy work1.bas work.bas");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_FALSE(fs::is_symlink(work_ / "work.bas"));
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n");
  EXPECT_EQ(fileBytes(data_ / "outside.txt"), "outside");

  ASSERT_EQ(::mkfifo((work_ / "PIPE.BAS").c_str(), 0644), 0);
  r = command("copy work1.bas + pipe.bas,work.bas ");
  EXPECT_EQ(r.output, "Access denied\r\n" + NoneCopied);
  // The good source named first makes no difference: one refused source leaves the destination
  // with the bytes of the earlier copy.
  EXPECT_EQ(fileBytes(work_ / "work.bas"), "1 Xmin= 0\r\n");
}

TEST_F(DoscmdTest, EraseOfALinkRemovesTheLinkAndNotWhatItPointsTo) {
  writeBytes(data_ / "outside.txt", "outside");
  ::chmod((data_ / "outside.txt").c_str(), 0444);
  // The links lead to a read-only file and to a directory, so an erase that judged a link by its
  // target could refuse instead of staying silent.
  fs::create_symlink(data_ / "outside.txt", work_ / "work.bas");
  fs::create_directory(data_ / "folder");
  fs::create_symlink(data_ / "folder", work_ / "work1.bas");
  EXPECT_EQ(command("erase work.bas").output, "");
  EXPECT_EQ(command("erase work1.bas").output, "");
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  EXPECT_EQ(fileBytes(data_ / "outside.txt"), "outside");
  EXPECT_TRUE(fs::is_directory(data_ / "folder"));
}

TEST_F(DoscmdTest, PlainCopyTakesTheBytesAndReplacesTheDestination) {
  // The length is given because the bytes contain a NUL, where the constructor without a length
  // would stop: 7 for the line, 1A, NUL and 4 for "tail" make 13.
  const std::string bytes("F1(x)\r\n\x1a\0tail", 13);
  writeBytes(work_ / "FUNC.DAT", bytes);
  writeBytes(work_ / "DAT", "old function");
  // "DAT." is a DOS name with an empty extension and means the file DAT. Without a plus the copy
  // goes past 1A to the real end of the file.
  ProgramResult r = command("COPY func.dat DAT.");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(fileBytes(work_ / "DAT"), bytes);
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"DAT", "FUNC.DAT"}));
}

TEST_F(DoscmdTest, AMissingSourceIsReportedAndTheDestinationStays) {
  writeBytes(work_ / "work1.bas", "1 Xmin= 0\r\n");
  writeBytes(work_ / "work.bas", "previous work program");
  ProgramResult r = command("copy work1.bas + nothere.bas,work.bas ");
  // The message gives the name in capitals, however it was typed.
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
  // Neither a partial result nor a temporary file may remain after the failure.
  EXPECT_EQ(workFiles(), std::vector<std::string>{"a.dat"});
}

TEST_F(DoscmdTest, EraseDeletesByDosNameAndWildcard) {
  writeBytes(work_ / "data", "1\r\n");
  writeBytes(work_ / "work.bas", "x");
  writeBytes(work_ / "work1.bas", "x");
  writeBytes(work_ / "keep.dat", "x");
  EXPECT_EQ(command("erase DATA").output, "");
  // The star also matches nothing at all, so both work.bas and work1.bas go.
  EXPECT_EQ(command("del WORK*.BAS").output, "");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"keep.dat"});
}

TEST_F(DoscmdTest, EraseOfAMissingFileSaysFileNotFoundAndSucceeds) {
  for (const char* line : {"erase work.bas", "erase *.bak"}) {
    ProgramResult r = command(line);
    EXPECT_EQ(r.output, "File not found\r\n") << line;
    // A missing file is reported, yet the exit status stays 0, for a plain name and for a pattern
    // without matches alike.
    EXPECT_EQ(r.status, 0) << line;
  }
}

TEST_F(DoscmdTest, EraseOfEverythingAsksFirst) {
  writeBytes(work_ / "a.dat", "x");
  // The answer arrives on standard input; "n" must leave the file in place.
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
  // The shell's printf repeats its format for each argument, so the bars show where arguments end:
  // "work.bas|DAT.|" means two, with the double blank taken as one separator and the final dot
  // kept. Status 3 shows that the program's own exit code is passed on.
  writeBytes(script, "#!/bin/sh\nprintf '%s|' \"$@\"\nexit 3\n");
  fs::permissions(script, fs::perms::owner_all);
  for (const char* line : {"KESTROLX.EXE work.bas  DAT.", "kestrolx work.bas DAT.", "KestrolX.com work.bas DAT."}) {
    ProgramResult r = command(line);
    EXPECT_EQ(r.output, "work.bas|DAT.|") << line;
    EXPECT_EQ(r.status, 3) << line;
  }
}

// The working directory holds what other people sent: a program there never
// runs, however PATH or the command line would lead to it.
TEST_F(DoscmdTest, NoProgramIsTakenFromTheWorkingDirectory) {
  fs::create_directory(work_ / "sub");
  // The marker is written by absolute path into data_, so it betrays a planted program that ran
  // even if its output were lost.
  for (const fs::path& planted : {work_ / "TOOL", work_ / "sub" / "tool"})
    putProgram(planted, "#!/bin/sh\ntouch '" + (data_ / "planted-ran").string() + "'\necho planted\n");
  const std::string hostPath = "/usr/bin:/bin";
  struct Case {
    const char* what;
    std::string searchPath;
    std::string line;
  };
  // An empty PATH entry, at either end here, conventionally means the current directory, just as a
  // dot does.
  const Case cases[] = {
      {"PATH without the working directory", hostPath, "tool.exe"},
      {"an empty PATH entry first", ":" + hostPath, "tool.exe"},
      {"an empty PATH entry last", hostPath + ":", "TOOL"},
      {"a dot on PATH", ".:" + hostPath, "tool"},
      {"a relative PATH entry", "sub:" + hostPath, "tool"},
      {"a relative path on the command line", hostPath, "sub\\tool"},
      {"the current directory on the command line", hostPath, ".\\tool"},
      {"a drive without a directory", hostPath, "C:tool"},
  };
  for (const Case& c : cases) {
    searchPath_ = c.searchPath;
    EXPECT_EQ(command(c.line).output, "Bad command or file name\r\n") << c.what;
    EXPECT_FALSE(fs::exists(data_ / "planted-ran")) << c.what;
  }
  // With the same name in a directory of PATH, that one runs.
  putProgram(bin_ / "tool", "#!/bin/sh\necho path\n");
  // The three entries that lead to the working directory stand before bin_, so the result shows
  // that they are skipped and the search goes on.
  searchPath_ = ":.:sub:" + bin_.string();
  EXPECT_EQ(command("tool.exe").output, "path\n");
  EXPECT_FALSE(fs::exists(data_ / "planted-ran"));
}

TEST_F(DoscmdTest, AnAbsolutePathOnTheCommandLineRunsThatProgram) {
  putProgram(bin_ / "tool", "#!/bin/sh\necho absolute\n");
  // PATH leaves bin_ out, so only the path on the command line can lead to the tool.
  searchPath_ = "/usr/bin:/bin";
  // fs::relative drops the leading slash and the replacement below turns the others round: /tmp/x
  // would become \tmp\x\TOOL.EXE, which must find the file "tool".
  std::string dosPath = "\\" + fs::relative(bin_, "/").string() + "\\TOOL.EXE";
  std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
  EXPECT_EQ(command(dosPath).output, "absolute\n");
}

TEST_F(DoscmdTest, TheCompanionDirectoryComesBeforePath) {
  const stabcrit::testing::TempDirectory companionDirectory("doscmd-companion");
  const fs::path& companion = companionDirectory.path();
  putProgram(bin_ / "editor", "#!/bin/sh\necho path\n");
  putProgram(companion / "EDITOR", "#!/bin/sh\necho companion\n");
  companion_ = companion.string();
  EXPECT_EQ(command("EDITOR DAT.").output, "companion\n");
  companion_ = "relative";  // a relative companion directory would be the working directory's
  fs::create_directory(work_ / "relative");
  putProgram(work_ / "relative" / "editor", "#!/bin/sh\necho planted\n");
  // The relative directory is passed over rather than treated as an error, and the search falls
  // through to bin_ on PATH.
  EXPECT_EQ(command("EDITOR DAT.").output, "path\n");
}

TEST_F(DoscmdTest, WithoutSlashCItPrintsUsageAndExitsWithTwo) {
  // Calls run() directly because command() would add the /C.
  ProgramResult r = run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage"), std::string::npos);
}

}  // namespace
