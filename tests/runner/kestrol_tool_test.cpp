// The kestrol program as the command processor runs it. Skipped when the tool
// has not been built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KestrolTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = fs::path(STABCRIT_BUILD_BIN_DIR) / "kestrol";
    if (!fs::exists(tool_)) GTEST_SKIP() << "kestrol not built";
    directory_ = fs::temp_directory_path() / ("stabcrit-kestrol-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }

  // Runs kestrol with arguments in the test directory, stdin not a terminal.
  int kestrol(const std::string& arguments) {
    std::string command =
        "cd '" + directory_.string() + "' && '" + tool_.string() + "' " + arguments + " >out 2>err </dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(directory_ / name) << text; }
  std::string output() { return readBytes(directory_ / "out"); }
  std::string errors() { return readBytes(directory_ / "err"); }

  fs::path tool_, directory_;
};

TEST_F(KestrolTool, RunsTheProgramInTheCurrentDirectory) {
  write("work.bas", "10 OPEN \"data.\" FOR OUTPUT AS #1: PRINT #1, 2.5: CLOSE\r\n20 SYSTEM\r\n\x1a");
  EXPECT_EQ(kestrol("work.bas"), 0);
  EXPECT_EQ(readBytes(directory_ / "data"), " 2.5 \r\n");
  EXPECT_EQ(errors(), "");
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
  EXPECT_EQ(readBytes(directory_ / "data"), " 1.7014117E+38 \r\n");
  EXPECT_EQ(errors(), "");
}

TEST_F(KestrolTool, ReportsASyntaxErrorBeforeRunning) {
  write("work.bas", "10 PRINT 1\n11 def fnu(x)=X)\n");
  EXPECT_EQ(kestrol("work.bas"), 1);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(errors(), "Syntax error in 11\n");
}

TEST_F(KestrolTool, MissingProgramOrArgumentsExitWithTwo) {
  EXPECT_EQ(kestrol("nothing.bas"), 2);
  EXPECT_NE(errors().find("nothing.bas"), std::string::npos);
  EXPECT_EQ(kestrol(""), 2);
  EXPECT_NE(errors().find("usage"), std::string::npos);
}

TEST_F(KestrolTool, ColorAndClsBecomeTerminalSequencesAndTextBecomesUtf8) {
  // COLOR 15,4 is bright white on red; CGA red (4) is ANSI red (1).
  write("work.bas", "10 COLOR 15,4: CLS: PRINT \"\x8F\xE0\xA8\xA2\xA5\xE2\"\n20 COLOR 17\n");
  EXPECT_EQ(kestrol("work.bas"), 0);
  EXPECT_EQ(output(), "\x1b[0;97;41m\x1b[2J\x1b[HПривет\n\x1b[0;5;34;41m\x1b[0m");
}

}  // namespace
