// doscmd run as the system runs it: "doscmd /C <command line>" in a working
// directory, its output read back as bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Doscmd = std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd";

struct DoscmdRun {
  int status = -1;
  std::string output;
};

fs::path makeTempDirectory(const char* label) {
  std::string pattern = (fs::temp_directory_path() / (std::string(label) + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data());
}

class DoscmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = makeTempDirectory("doscmd-work");
    data_ = makeTempDirectory("doscmd-data");
    bin_ = makeTempDirectory("doscmd-bin");
  }
  void TearDown() override {
    std::error_code ec;
    for (const fs::path& p : {work_, data_, bin_}) fs::remove_all(p, ec);
  }

  // Runs doscmd with the arguments in the working directory, the data
  // directory as STABCRIT_DATA_DIR and the bin directory first on PATH.
  DoscmdRun run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(work_.c_str()) != 0) ::_exit(126);
      ::alarm(20);  // a run that waits on something ends instead of hanging the test
      ::setenv("STABCRIT_DATA_DIR", data_.c_str(), 1);
      std::string path = bin_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
      ::setenv("PATH", path.c_str(), 1);
      std::vector<std::string> words{Doscmd};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ::execv(Doscmd.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) ADD_FAILURE() << "cannot feed input";
    ::close(in[1]);
    DoscmdRun result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }
  DoscmdRun command(const std::string& line, const std::string& input = "") const { return run({"/C", line}, input); }

  void put(const fs::path& file, const std::string& bytes) const { std::ofstream(file, std::ios::binary) << bytes; }
  std::string get(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path work_, data_, bin_;
};

const std::string OneCopied = "        1 file(s) copied\r\n";
const std::string NoneCopied = "        0 file(s) copied\r\n";

TEST_F(DoscmdTest, CopyWithPlusJoinsTheSourcesInAsciiMode) {
  put(work_ / "work1.bas",
      "1 Xmin= 0\r\n2 Xmax= 1\r\n\x1a"
      "after the end");
  put(work_ / "loop.bas", "20 SYSTEM\r\n");
  DoscmdRun r = command("copy work1.bas + loop.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(get(work_ / "work.bas"), "1 Xmin= 0\r\n2 Xmax= 1\r\n20 SYSTEM\r\n\x1a");
}

TEST_F(DoscmdTest, ASourceMissingHereIsTakenFromTheDataDirectory) {
  put(work_ / "work1.bas", "1 Xmin= 0\r\n");
  put(data_ / "bucl2.bas", "20 SYSTEM\r\n\x1a");
  DoscmdRun r = command("copy work1.bas + bucl2.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(get(work_ / "work.bas"), "1 Xmin= 0\r\n20 SYSTEM\r\n\x1a");
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"work.bas", "work1.bas"}));
}

// The search loop is the program's own: one left in the working directory by
// an archive (here one that would rewrite KEEP.DAT) is never joined in.
TEST_F(DoscmdTest, TheShippedSearchLoopComesFromTheDataDirectoryNeverFromHere) {
  put(work_ / "work1.bas", "1 Xmin= 0\r\n");
  put(work_ / "BUCL2.BAS", "20 OPEN \"KEEP.DAT\" FOR OUTPUT AS #1\r\n");
  put(data_ / "bucl2.bas", "20 SYSTEM\r\n");
  DoscmdRun r = command("copy work1.bas + bucl2.bas,work.bas ");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(get(work_ / "work.bas"), "1 Xmin= 0\r\n20 SYSTEM\r\n\x1a");
}

// A destination that is a link is replaced as a name; a source that is not a
// regular file is refused at once (the alarm in run() ends a copy that waits).
TEST_F(DoscmdTest, CopyReplacesALinkAndRefusesAFifoWithoutWaiting) {
  put(data_ / "outside.txt", "outside");
  put(work_ / "work1.bas", "1 Xmin= 0\r\n");
  fs::create_symlink(data_ / "outside.txt", work_ / "work.bas");
  DoscmdRun r = command("copy work1.bas work.bas");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_FALSE(fs::is_symlink(work_ / "work.bas"));
  EXPECT_EQ(get(work_ / "work.bas"), "1 Xmin= 0\r\n");
  EXPECT_EQ(get(data_ / "outside.txt"), "outside");

  ASSERT_EQ(::mkfifo((work_ / "PIPE.BAS").c_str(), 0644), 0);
  r = command("copy work1.bas + pipe.bas,work.bas ");
  EXPECT_EQ(r.output, "Access denied\r\n" + NoneCopied);
  EXPECT_EQ(get(work_ / "work.bas"), "1 Xmin= 0\r\n");
}

TEST_F(DoscmdTest, EraseOfALinkRemovesTheLinkAndNotWhatItPointsTo) {
  put(data_ / "outside.txt", "outside");
  ::chmod((data_ / "outside.txt").c_str(), 0444);
  fs::create_symlink(data_ / "outside.txt", work_ / "work.bas");
  fs::create_directory(data_ / "folder");
  fs::create_symlink(data_ / "folder", work_ / "work1.bas");
  EXPECT_EQ(command("erase work.bas").output, "");
  EXPECT_EQ(command("erase work1.bas").output, "");
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  EXPECT_EQ(get(data_ / "outside.txt"), "outside");
  EXPECT_TRUE(fs::is_directory(data_ / "folder"));
}

TEST_F(DoscmdTest, PlainCopyTakesTheBytesAndReplacesTheDestination) {
  const std::string bytes("F1(x)\r\n\x1a\0tail", 13);
  put(work_ / "FUNC.DAT", bytes);
  put(work_ / "DAT", "old function");
  DoscmdRun r = command("COPY func.dat DAT.");
  EXPECT_EQ(r.output, OneCopied);
  EXPECT_EQ(get(work_ / "DAT"), bytes);
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"DAT", "FUNC.DAT"}));
}

TEST_F(DoscmdTest, AMissingSourceIsReportedAndTheDestinationStays) {
  put(work_ / "work1.bas", "1 Xmin= 0\r\n");
  put(work_ / "work.bas", "previous work program");
  DoscmdRun r = command("copy work1.bas + nothere.bas,work.bas ");
  EXPECT_EQ(r.output, "File not found - NOTHERE.BAS\r\n" + NoneCopied);
  EXPECT_EQ(get(work_ / "work.bas"), "previous work program");

  r = command("copy gone.dat work.bas");
  EXPECT_EQ(r.output, "File not found - GONE.DAT\r\n" + NoneCopied);
  EXPECT_EQ(get(work_ / "work.bas"), "previous work program");
}

TEST_F(DoscmdTest, ACopyIntoAMissingDirectoryLeavesNothingBehind) {
  put(work_ / "a.dat", "a");
  DoscmdRun r = command("copy a.dat nodir\\b.dat");
  EXPECT_EQ(r.output, "Path not found\r\n" + NoneCopied);
  EXPECT_EQ(workFiles(), std::vector<std::string>{"a.dat"});
}

TEST_F(DoscmdTest, EraseDeletesByDosNameAndWildcard) {
  put(work_ / "data", "1\r\n");
  put(work_ / "work.bas", "x");
  put(work_ / "work1.bas", "x");
  put(work_ / "keep.dat", "x");
  EXPECT_EQ(command("erase DATA").output, "");
  EXPECT_EQ(command("del WORK*.BAS").output, "");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"keep.dat"});
}

TEST_F(DoscmdTest, EraseOfAMissingFileSaysFileNotFoundAndSucceeds) {
  for (const char* line : {"erase work.bas", "erase *.bak"}) {
    DoscmdRun r = command(line);
    EXPECT_EQ(r.output, "File not found\r\n") << line;
    EXPECT_EQ(r.status, 0) << line;
  }
}

TEST_F(DoscmdTest, EraseOfEverythingAsksFirst) {
  put(work_ / "a.dat", "x");
  DoscmdRun r = command("erase *.*", "n\n");
  EXPECT_EQ(r.output, "All files in directory will be deleted!\r\nAre you sure (Y/N)?\r\n");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"a.dat"});
  command("erase *.*", "y\n");
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(DoscmdTest, AnUnknownCommandIsABadCommand) {
  DoscmdRun r = command("NOSUCHPROGRAM work.bas");
  EXPECT_EQ(r.output, "Bad command or file name\r\n");
  EXPECT_NE(r.status, 0);
}

TEST_F(DoscmdTest, AProgramIsFoundByItsDosNameAndGetsTheRestOfTheLine) {
  fs::path script = bin_ / "kestrolx";
  put(script, "#!/bin/sh\nprintf '%s|' \"$@\"\nexit 3\n");
  fs::permissions(script, fs::perms::owner_all);
  for (const char* line : {"KESTROLX.EXE work.bas  DAT.", "kestrolx work.bas DAT.", "KestrolX.com work.bas DAT."}) {
    DoscmdRun r = command(line);
    EXPECT_EQ(r.output, "work.bas|DAT.|") << line;
    EXPECT_EQ(r.status, 3) << line;
  }
}

TEST_F(DoscmdTest, TheCurrentDirectoryComesBeforePath) {
  put(bin_ / "tool", "#!/bin/sh\necho path\n");
  put(work_ / "TOOL", "#!/bin/sh\necho here\n");
  fs::permissions(bin_ / "tool", fs::perms::owner_all);
  fs::permissions(work_ / "TOOL", fs::perms::owner_all);
  EXPECT_EQ(command("tool.exe").output, "here\n");
}

TEST_F(DoscmdTest, WithoutSlashCItPrintsUsageAndExitsWithTwo) {
  DoscmdRun r = run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage"), std::string::npos);
}

}  // namespace
