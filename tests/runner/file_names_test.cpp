/*
 * Checks how a DOS-style file name is accepted and then matched to a file on disk. isPlainFileName
 * is given bare strings, while findHostFile searches real files in a temporary directory that is
 * emptied around each test.
 */
#include "runner/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace stabcrit::runner;

namespace {

TEST(IsPlainFileName, RefusesWhatCouldReachOutsideTheDirectory) {
  // A device name is refused in either case and with an extension (con.txt, AUX.), but only as the
  // whole stem: COM10 and CONSOLE pass. One trailing dot is allowed, a leading or doubled dot is
  // not.
  const std::vector<std::pair<std::string, bool>> cases{
      {"data.", true},
      {"DATA", true},
      {"work1.bas", true},
      {"a b.txt", true},
      {"\x84\xA0\xAD\xAD\xEB\x85.txt", true},  // Cyrillic in CP866
      {"../x", false},
      {"..", false},
      {"a..b", false},
      {".hidden", false},
      {"/etc/passwd", false},
      {"dir/x", false},
      {"dir\\x", false},
      {"C:x", false},
      {"c:\\x", false},
      {"", false},
      {".", false},
      {"CON", false},
      {"con.txt", false},
      {"Prn", false},
      {"AUX.", false},
      {"NUL.BAS", false},
      {"COM1", false},
      {"lpt9.dat", false},
      {"CLOCK$", false},
      {"COM", true},
      {"COM10", true},
      {"CONSOLE", true},
      {"a*", false},
      {"a?b", false},
      {"a\tb", false},
      {"a\nb", false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(isPlainFileName(name), plain) << name;
}

class FindHostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("stabcrit-names-" + std::to_string(getpid()));
    // Files left by a killed run with the same process id would otherwise turn up as matches.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }
  void touch(const std::string& name) { std::ofstream(directory_ / name) << "x"; }
  fs::path directory_;
};

TEST_F(FindHostFileTest, TrailingDotMeansNoExtensionAndNewFilesKeepTheirSpelling) {
  HostFile file = findHostFile(directory_, "data.");
  EXPECT_FALSE(file.exists);
  EXPECT_EQ(file.path.filename(), "data");
  EXPECT_EQ(findHostFile(directory_, "Work.Bas").path.filename(), "Work.Bas");
}

TEST_F(FindHostFileTest, MatchesExistingFilesRegardlessOfCase) {
  touch("DATA");
  HostFile file = findHostFile(directory_, "data.");
  EXPECT_TRUE(file.exists);
  EXPECT_EQ(file.path.filename(), "DATA");
}

TEST_F(FindHostFileTest, PrefersTheExactSpellingThenTheFirstInNameOrder) {
  // Needs a case-sensitive file system; elsewhere these three calls make one file.
  touch("data");
  touch("Data");
  touch("DATA");
  EXPECT_EQ(findHostFile(directory_, "Data").path.filename(), "Data");
  // No spelling matches exactly, and capitals sort before small letters in byte order, so DATA
  // comes before Data and data.
  EXPECT_EQ(findHostFile(directory_, "dAtA").path.filename(), "DATA");
}

TEST_F(FindHostFileTest, NamesAreCp866InsideAndUtf8OnDisk) {
  // Nothing exists here, so the path for a new file is converted too.
  HostFile file = findHostFile(directory_, "\x84\xA0\xAD\xAD\xEB\xA5");
  EXPECT_EQ(file.path.filename().string(), "Данные");
}

}  // namespace
