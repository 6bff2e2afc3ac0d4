// doscmd run as the system runs it: "doscmd /C <command line>" in a working
// directory, its output read back as bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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
  // directory as STABCRIT_DATA_DIR and the bin directory first on PATH (or
  // searchPath_ as PATH, and companion_ as the companion directory).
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
      ::setenv("STABCRIT_DATA_DIR", data_.c_str(), 1);
      std::string path = bin_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
      ::setenv("PATH", searchPath_.value_or(path).c_str(), 1);
      if (companion_) ::setenv("STABCRIT_PROGRAM_DIR", companion_->c_str(), 1);
      else ::unsetenv("STABCRIT_PROGRAM_DIR");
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

  void putProgram(const fs::path& file, const std::string& script) const {
    put(file, script);
    fs::permissions(file, fs::perms::owner_all);
  }

  fs::path work_, data_, bin_;
  std::optional<std::string> searchPath_;
  std::optional<std::string> companion_;
};

const std::string OneCopied = "        1 file(s) copied\r\n";
const std::string NoneCopied = "        0 file(s) copied\r\n";

TEST_F(DoscmdTest, CopyWithPlusJoinsTheSourcesInAsciiMode) {
  put(work_ / "work1.bas",
      "1 Xmin= 0\r\n2 Xmax= 1\r\n\x1a"
      "after the end");
  put(work_ / "bucl2.bas", "20 SYSTEM\r\n");
  DoscmdRun r = command("copy work1.bas + bucl2.bas,work.bas ");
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

// The working directory holds what other people sent: a program there never
// runs, however PATH or the command line would lead to it.
TEST_F(DoscmdTest, NoProgramIsTakenFromTheWorkingDirectory) {
  fs::create_directory(work_ / "sub");
  for (const fs::path& planted : {work_ / "TOOL", work_ / "sub" / "tool"})
    putProgram(planted, "#!/bin/sh\ntouch '" + (data_ / "planted-ran").string() + "'\necho planted\n");
  const std::string hostPath = "/usr/bin:/bin";
  struct Case {
    const char* what;
    std::string searchPath;
    std::string line;
  };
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
  searchPath_ = ":.:sub:" + bin_.string();
  EXPECT_EQ(command("tool.exe").output, "path\n");
  EXPECT_FALSE(fs::exists(data_ / "planted-ran"));
}

TEST_F(DoscmdTest, AnAbsolutePathOnTheCommandLineRunsThatProgram) {
  putProgram(bin_ / "tool", "#!/bin/sh\necho absolute\n");
  searchPath_ = "/usr/bin:/bin";
  std::string dosPath = "\\" + fs::relative(bin_, "/").string() + "\\TOOL.EXE";
  std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
  EXPECT_EQ(command(dosPath).output, "absolute\n");
}

TEST_F(DoscmdTest, TheCompanionDirectoryComesBeforePath) {
  const fs::path companion = makeTempDirectory("doscmd-companion");
  putProgram(bin_ / "editor", "#!/bin/sh\necho path\n");
  putProgram(companion / "EDITOR", "#!/bin/sh\necho companion\n");
  companion_ = companion.string();
  EXPECT_EQ(command("EDITOR DAT.").output, "companion\n");
  companion_ = "relative";  // a relative companion directory would be the working directory's
  fs::create_directory(work_ / "relative");
  putProgram(work_ / "relative" / "editor", "#!/bin/sh\necho planted\n");
  EXPECT_EQ(command("EDITOR DAT.").output, "path\n");
  fs::remove_all(companion);
}

TEST_F(DoscmdTest, WithoutSlashCItPrintsUsageAndExitsWithTwo) {
  DoscmdRun r = run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("usage"), std::string::npos);
}

}  // namespace
