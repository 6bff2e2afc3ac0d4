// The kestrol program as the command processor runs it. Skipped when the tool
// has not been built.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/device_node.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_directory.h"

namespace fs = std::filesystem;

namespace {

using stabcrit::testing::fileBytes;

class KestrolTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(tool_)) GTEST_SKIP() << "kestrol not built";
  }

  // Runs kestrol with its argument (none when empty) in the test directory,
  // stdin not a terminal; its exit status.
  int kestrol(const std::string& argument) {
    const std::vector<std::string> arguments = argument.empty() ? std::vector<std::string>{} : std::vector{argument};
    last_ = stabcrit::testing::runProgram({.program = tool_.string(), .arguments = arguments, .directory = directory_});
    return last_.status;
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(directory_ / name) << text; }
  std::string output() const { return last_.output; }
  std::string errors() const { return last_.errors; }

  const fs::path tool_ = fs::path(STABCRIT_BUILD_BIN_DIR) / "kestrol";
  const stabcrit::testing::TempDirectory scratch_{"stabcrit-kestrol"};
  const fs::path& directory_ = scratch_.path();
  stabcrit::testing::ProgramResult last_;
};

TEST_F(KestrolTool, RunsTheProgramInTheCurrentDirectory) {
  write("work.bas", "10 OPEN \"data.\" FOR OUTPUT AS #1: PRINT #1, 2.5: CLOSE\r\n20 SYSTEM\r\n\x1a");
  EXPECT_EQ(kestrol("work.bas"), 0);
  EXPECT_EQ(fileBytes(directory_ / "data"), " 2.5 \r\n\x1a");
  EXPECT_EQ(errors(), "");
}

// data. run by hand where an archive left it as a hard link to a file
// elsewhere: the result is a new file under the name, the other file keeps
// its bytes, and no temporary stays behind.
TEST_F(KestrolTool, WritesANewFileOverTheNameAndLeavesAHardLinkedFileAsItWas) {
  const stabcrit::testing::TempDirectory elsewhere("stabcrit-outside");
  const fs::path precious = elsewhere.write("precious.txt", "precious\n");
  ::chmod(precious.c_str(), 0640);
  ASSERT_EQ(::link(precious.c_str(), (directory_ / "data").c_str()), 0) << std::strerror(errno);
  write("work.bas", "10 OPEN \"data.\" FOR OUTPUT AS #1: PRINT #1, 2.5: CLOSE\r\n20 SYSTEM\r\n");
  EXPECT_EQ(kestrol("work.bas"), 0) << errors();
  EXPECT_EQ(fileBytes(directory_ / "data"), " 2.5 \r\n\x1a");
  EXPECT_EQ(fileBytes(precious), "precious\n");
  EXPECT_EQ(fs::status(directory_ / "data").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the new file has the permissions of the one it replaced";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data", "work.bas"}));
}

TEST_F(KestrolTool, FindsTheProgramByItsDosName) {
  write("work.bas", "10 PRINT 1\n");
  EXPECT_EQ(kestrol("WORK.BAS"), 0);
  EXPECT_EQ(output(), " 1 \n");
}

TEST_F(KestrolTool, ReportsAProgramErrorAndExitsWithOne) {
  write("work.bas", "10 PRINT \"partial\";\n21 X=SQR(-1)\n");
  EXPECT_EQ(kestrol("work.bas"), 1);
  EXPECT_EQ(output(), "partial\n");
  EXPECT_EQ(errors(), "Illegal function call in 21\n");
}

TEST_F(KestrolTool, ShowsAWarningAndGoesOn) {
  write("work.bas", "10 OPEN \"data.\" FOR OUTPUT AS #1: PRINT #1, 1/0: CLOSE\n20 PRINT 2\n");
  EXPECT_EQ(kestrol("work.bas"), 0);
  EXPECT_EQ(output(), "Division by zero\n 2 \n");
  EXPECT_EQ(fileBytes(directory_ / "data"), " 1.7014117E+38 \r\n\x1a");
  EXPECT_EQ(errors(), "");
}

TEST_F(KestrolTool, RunsTheLinesBeforeASyntaxErrorAndStopsThere) {
  write("work.bas", "10 PRINT 1\n11 def fnu(x)=X)\n12 PRINT 2\n");
  EXPECT_EQ(kestrol("work.bas"), 1);
  EXPECT_EQ(output(), " 1 \n");
  EXPECT_EQ(errors(), "Syntax error in 11\n");
}

TEST_F(KestrolTool, MissingProgramOrArgumentsExitWithTwo) {
  EXPECT_EQ(kestrol("nothing.bas"), 2);
  EXPECT_NE(errors().find("nothing.bas"), std::string::npos);
  EXPECT_EQ(kestrol(""), 2);
  EXPECT_NE(errors().find("usage"), std::string::npos);
}

// A work.bas that an archive left as a FIFO, a device or a file of gigabytes
// is refused at once (a kestrol that waited on it would be ended by the test's time limit).
TEST_F(KestrolTool, AProgramFileThatIsNoProgramIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((directory_ / "work.bas").c_str(), 0644), 0);
  const stabcrit::testing::TempDirectory devices("stabcrit-devices");
  fs::create_symlink(stabcrit::testing::ownCharacterDevice(devices.path(), "/dev/zero"), directory_ / "zero.bas");
  write("big.bas", "10 PRINT 1\n");
  ASSERT_EQ(::truncate((directory_ / "big.bas").c_str(), 8LL << 30), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"work.bas", "Cannot open work.bas: not a regular file"},
      {"zero.bas", "Cannot open zero.bas: not a regular file"},
      {"big.bas", "Cannot run big.bas: larger than 1024 KB, which is no work program"},
  };
  for (const auto& [name, said] : cases) {
    EXPECT_EQ(kestrol(name), 2) << name;
    EXPECT_EQ(errors(), said + "\n") << name;
  }
}

TEST_F(KestrolTool, ColorAndClsBecomeTerminalSequencesAndTextBecomesUtf8) {
  // COLOR 15,4 is bright white on red; CGA red (4) is ANSI red (1).
  write("work.bas", "10 COLOR 15,4: CLS: PRINT \"\x8F\xE0\xA8\xA2\xA5\xE2\"\n20 COLOR 17\n");
  EXPECT_EQ(kestrol("work.bas"), 0);
  EXPECT_EQ(output(), "\x1b[0;97;41m\x1b[2J\x1b[HПривет\n\x1b[0;5;34;41m\x1b[0m");
}

// After an error on a terminal kestrol waits for a key with the terminal raw;
// a signal that ends it there puts the terminal's modes back first and ends
// it by that signal.
TEST_F(KestrolTool, ASignalDuringTheKeyWaitGivesTheTerminalBack) {
  write("work.bas", "21 X=SQR(-1)\n");
  for (int number : {SIGUSR1, SIGQUIT, SIGTERM, SIGHUP, SIGINT, SIGALRM, SIGSEGV, SIGXCPU}) {
    const std::string name = sigabbrev_np(number);
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
      if (::chdir(directory_.c_str()) != 0) ::_exit(126);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::execl(tool_.c_str(), tool_.c_str(), "work.bas", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Raw (no line mode, no echo) once the wait has begun.
    termios modes{};
    std::string shown;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto waiting = [&] {
      return ::tcgetattr(master, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0 &&
             shown.find("Illegal function call in 21") != std::string::npos;
    };
    while (!waiting() && std::chrono::steady_clock::now() < limit) {
      pollfd fd{master, POLLIN, 0};
      if (::poll(&fd, 1, 10) > 0) {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
      }
    }
    ASSERT_TRUE(waiting()) << name << ": kestrol never waited for a key; it showed " << shown;
    ::kill(child, number);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << name << ": status " << status;
    ASSERT_EQ(::tcgetattr(master, &modes), 0) << name;
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO))
        << name << ": line mode with echo again";
    ::close(master);
  }
}

}  // namespace
