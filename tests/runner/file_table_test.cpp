// The runner's files as a working directory full of other people's files
// meets them: a FIFO, a device or a link under the name a program opens is
// refused at once, never waited on and never written through; input is read
// as the program asks for it.
#include "runner/file_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/device_node.h"
#include "support/file_bytes.h"
#include "support/temp_directory.h"

namespace fs = std::filesystem;
using namespace stabcrit::runner;
using stabcrit::testing::fileBytes;
using stabcrit::testing::writeBytes;

namespace {

class RunnerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(outside_ / "target.txt", "precious");
    ::alarm(20);  // an open that waits ends the test process instead of hanging it
  }
  void TearDown() override { ::alarm(0); }
  std::string outsideBytes() const { return fileBytes(outside_ / "target.txt"); }

  const stabcrit::testing::TempDirectory scratch_{"runner-files"}, outsideScratch_{"runner-outside"};
  const fs::path& directory_ = scratch_.path();
  const fs::path& outside_ = outsideScratch_.path();
};

TEST_F(RunnerFiles, AFifoADeviceOrALinkUnderTheNameIsAnAccessErrorInEveryMode) {
  ASSERT_EQ(::mkfifo((directory_ / "data").c_str(), 0644), 0);
  fs::create_symlink(stabcrit::testing::ownCharacterDevice(outside_, "/dev/zero"), directory_ / "zero");
  fs::create_symlink(outside_ / "target.txt", directory_ / "out");
  fs::create_symlink(outside_ / "created.txt", directory_ / "gone");
  for (const char* name : {"data.", "zero", "out", "gone"}) {
    for (FileMode mode : {FileMode::Input, FileMode::Output, FileMode::Append}) {
      FileTable files(directory_);
      const auto fault = files.open(1, name, mode);
      ASSERT_TRUE(fault) << name << " in mode " << static_cast<int>(mode);
      EXPECT_EQ(errorMessage(fault->code), errorMessage(ErrorCode::PathFileAccessError))
          << name << " in mode " << static_cast<int>(mode);
    }
  }
  EXPECT_TRUE(fs::is_fifo(directory_ / "data"));
  EXPECT_EQ(outsideBytes(), "precious");
  EXPECT_FALSE(fs::exists(outside_ / "created.txt"));
}

// An output file is a new file renamed over the name when it is closed:
// until then the name holds what it held, and a hard link to the old file,
// wherever it stands, keeps its bytes.
TEST_F(RunnerFiles, OutputIsANewFileThatReplacesTheNameWhenClosed) {
  ASSERT_EQ(::link((outside_ / "target.txt").c_str(), (directory_ / "data").c_str()), 0);
  FileTable files(directory_);
  ASSERT_FALSE(files.open(1, "data.", FileMode::Output));
  ASSERT_FALSE(files.writeLine(1, " 1 \r\n"));
  EXPECT_EQ(fileBytes(directory_ / "data"), "precious") << "replaced only when closed";
  ASSERT_FALSE(files.close(1));
  EXPECT_EQ(fileBytes(directory_ / "data"), " 1 \r\n\x1a");
  EXPECT_EQ(outsideBytes(), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1) << "no temporary is left";

  ASSERT_FALSE(files.open(1, "DATA", FileMode::Append));  // appending goes on in the new file
  ASSERT_FALSE(files.writeLine(1, " 2 \r\n"));
  ASSERT_FALSE(files.close(1));
  EXPECT_EQ(fileBytes(directory_ / "data"), " 1 \r\n 2 \r\n\x1a");
}

TEST_F(RunnerFiles, InputIsReadAsTheProgramAsksForIt) {
  // Numbers after a long run of NULs: items longer than 255 characters are
  // cut, and reading goes on past them without the file being held whole.
  std::string bytes = "1\r\n" + std::string(300000, '\0') + "\r\n2\r\n";
  writeBytes(directory_ / "numbers", bytes);
  FileTable files(directory_);
  ASSERT_FALSE(files.open(1, "numbers", FileMode::Input));
  double value = 0;
  ASSERT_FALSE(files.readNumber(1, value));
  EXPECT_EQ(value, 1);
  ASSERT_FALSE(files.readNumber(1, value));
  EXPECT_EQ(value, 0);
  ASSERT_FALSE(files.readNumber(1, value));
  EXPECT_EQ(value, 2);
  bool end = false;
  ASSERT_FALSE(files.atEnd(1, end));
  EXPECT_TRUE(end);
  ASSERT_TRUE(files.readNumber(1, value));
}

}  // namespace
