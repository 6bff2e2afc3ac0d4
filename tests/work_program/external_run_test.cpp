// The external run of the user's own function with the real command processor:
// the copy that joins work1.bas and bucl2.bas, the work-program runner (the
// real kestrol when it is built, otherwise a stand-in in the companion
// directory), and the reading of data. into the samples.
#include "work_program/external_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/special_functions.h"
#include "support/companion_programs.h"
#include "support/device_node.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"
#include "work_program/work_program_head.h"

namespace stabcrit::work_program {
namespace {

namespace fs = std::filesystem;
using platform::Machine;
using stabcrit::testing::HeadlessMachine;

// Built from a macro the build defines. It gives both the doscmd that COMSPEC names and the place
// where a built kestrol is looked for.
const std::string BinDirectory = STABCRIT_BUILD_BIN_DIR;

// COMSPEC names the built doscmd for one test; the host's value comes back afterwards.
class ComspecIsDoscmd {
 public:
  ComspecIsDoscmd() {
    // The value is copied into a string before setenv, because the pointer from getenv may no
    // longer hold the old text once the variable changes.
    if (const char* old = std::getenv("COMSPEC")) saved_ = old;
    setenv("COMSPEC", (BinDirectory + "/doscmd").c_str(), 1);
  }
  ~ComspecIsDoscmd() {
    // An empty optional means COMSPEC was not set at all, so it is removed again rather than left
    // behind as an empty string.
    if (saved_) setenv("COMSPEC", saved_->c_str(), 1);
    else unsetenv("COMSPEC");
  }

 private:
  std::optional<std::string> saved_;
};

class ExternalRun : public stabcrit::testing::InTempDirectory {
 protected:
  static void writeFile(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the next call reads it. An existing file of that name is truncated, and binary mode
    // keeps CR, LF and character 26 as given.
    std::ofstream(name, std::ios::binary) << bytes;
  }

  // A work-program runner in the companion directory, where the command
  // processor looks first: a shell script with the given body.
  void standInRunner(const std::string& body) const { programs.put("kestrol", "#!/bin/sh\n" + body + "\n"); }

  void writeHead(const std::string& translated, float xmin, float xmax, float step) {
    variables.TranslatedText = translated;
    variables.Xmin = xmin;
    variables.Xmax = xmax;
    variables.Step = step;
    writeWorkProgramHead(machine, variables);
  }

  // Copies the first SampleCount entries only; what the table holds beyond the count is not part
  // of a result.
  std::vector<float> samples() const {
    return {variables.SampleValues.begin(), variables.SampleValues.begin() + variables.SampleCount};
  }

  static bool realRunnerBuilt() { return fs::exists(BinDirectory + "/kestrol"); }

  // Declaration order matters here: machine refers into h, and windows is built on machine, so h
  // must come first. Destruction runs backwards, which puts COMSPEC back after the other members
  // are gone.
  ComspecIsDoscmd comspec;
  stabcrit::testing::CompanionProgramsInEnvironment programs;
  HeadlessMachine h;
  Machine& machine = *h.machine;
  toolbox::WindowStack windows{machine};
  state::ProgramVariables variables;
};

TEST_F(ExternalRun, ReadsOneSamplePerNumberWhateverSeparatesThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<float> expected;
  };
  // The literal with digits after character 26 is split in two, since "\x1a8" would be taken as
  // one hexadecimal escape. Its 8 must not appear among the samples.
  const std::vector<Case> cases = {
      {"one per line", "1\r\n2.5\r\n-3\r\n", {1, 2.5f, -3}},
      {"commas and blanks on one line", "1,2 3\r\n", {1, 2, 3}},
      {"a blank line reads as 0", "1\r\n\r\n2\r\n", {1, 0, 2}},
      {"an empty file", "", {}},
      {"number texts as BASIC prints them", " .5 \r\n-1E+10 \r\n 4.5E-03 \r\n", {0.5f, -1E10f, 4.5E-3f}},
      {"as kestrol writes it, character 26 at the end", " 1.5 \r\n-2 \r\n\x1a", {1.5f, -2}},
      {"character 26 ends the file",
       "7\r\n\x1a"
       "8\r\n",
       {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("data", c.bytes);
    // A count that no case expects, so a reader that left the old count in place, for instance on
    // the empty file, would fail.
    variables.SampleCount = 99;
    readResultFile(machine, variables);
    EXPECT_EQ(samples(), c.expected);
  }
}

TEST_F(ExternalRun, FindsTheResultFileWhateverTheCaseOfItsName) {
  writeFile("DATA", "4\r\n5\r\n");
  readResultFile(machine, variables);
  EXPECT_EQ(samples(), (std::vector<float>{4, 5}));
}

TEST_F(ExternalRun, ReadsNoMoreNumbersThanTheTableHolds) {
  std::string bytes;
  // The loop must write more numbers than SampleCapacity for the limit to be reached. Each number
  // equals its index, so a skipped or shifted entry shows up at once.
  for (int i = 0; i < 6000; ++i) bytes += std::to_string(i) + "\r\n";
  writeFile("data", bytes);
  readResultFile(machine, variables);
  ASSERT_EQ(variables.SampleCount, state::SampleCapacity);
  for (int i = 0; i < state::SampleCapacity; ++i) ASSERT_EQ(variables.SampleValues[i], static_cast<float>(i)) << i;
}

TEST_F(ExternalRun, NoResultFileGivesNoSamples) {
  variables.SampleCount = 12;
  readResultFile(machine, variables);
  EXPECT_EQ(variables.SampleCount, 0);
}

TEST_F(ExternalRun, AResultFileThatIsNotARegularFileIsNotReadAndSaysWhy) {
  ::alarm(20);  // a read that waits on the FIFO ends the test process
  const stabcrit::testing::TempDirectory devices("stabcrit-devices");
  // The device lies outside the working directory and is reached through a link, so the refusal
  // has to depend on what the link leads to.
  const fs::path zero = stabcrit::testing::ownCharacterDevice(devices.path(), "/dev/zero");
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[] { ASSERT_EQ(::mkfifo("data", 0644), 0); }, "ЭТО НЕ ОБЫЧНЫЙ ФАЙЛ (КАНАЛ ИЛИ УСТРОЙСТВО)"},
      {[&] { fs::create_symlink(zero, "DATA"); }, "ЭТО НЕ ОБЫЧНЫЙ ФАЙЛ (КАНАЛ ИЛИ УСТРОЙСТВО)"},
      {[] { fs::create_directory("data"); }, "ЭТО КАТАЛОГ, А НЕ ФАЙЛ"},
  };
  for (const auto& [plant, reason] : cases) {
    plant();
    variables.SampleCount = 7;
    std::string refusal;
    // The reason comes back in CP866, hence the conversion before it is compared with the UTF-8
    // literal.
    readResultFile(machine, variables, &refusal);
    EXPECT_EQ(variables.SampleCount, 0) << reason;
    EXPECT_EQ(platform::cp866ToUtf8(refusal), reason);
    // Clears both spellings so the next case can plant its own entry. For the link, remove_all
    // deletes the link and leaves the device alone.
    for (const char* name : {"data", "DATA"}) fs::remove_all(name);
  }
  ::alarm(0);
}

// Before the runner, whatever stands under the result file's name goes as a
// directory entry: a link (not what it points to), a FIFO (never opened).
TEST_F(ExternalRun, WhatStandsUnderTheResultFilesNameIsRemovedAsAName) {
  const stabcrit::testing::TempDirectory elsewhere("stabcrit-outside");
  writeFile((elsewhere.path() / "target.txt").string(), "precious");
  fs::create_symlink(elsewhere.path() / "target.txt", "data");
  ASSERT_EQ(::mkfifo("DATA", 0644), 0);
  removeResultFile();
  // symlink_status looks at the entry itself. A plain exists would follow the link and report a
  // dangling one as absent, hiding a link whose target had been deleted instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status("data")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("DATA")));
  EXPECT_EQ(fileBytes((elsewhere.path() / "target.txt").string()), "precious");
  fs::create_directory("data");
  removeResultFile();
  EXPECT_TRUE(fs::is_directory("data")) << "a directory is not the program's to remove";
}

TEST_F(ExternalRun, AResultFileOfAnEarlierRunIsGoneBeforeTheRunner) {
  for (const char* stale : {"data", "DATA"}) writeFile(stale, "99\r\n98\r\n");
  // The listing is taken while the runner is running, so it shows whether the old results were
  // already gone by then, not merely after the run.
  standInRunner("ls > seen_by_runner");  // writes no result
  writeHead("X", 0, 1, 0.5f);
  externalRun(machine, windows, variables);
  EXPECT_EQ(variables.SampleCount, 0);
  EXPECT_FALSE(fs::exists("data"));
  EXPECT_FALSE(fs::exists("DATA"));
  const std::string seen = fileBytes("seen_by_runner");
  EXPECT_EQ(seen.find("data"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("DATA"), std::string::npos) << seen;
}

TEST_F(ExternalRun, JoinsTheHeadAndTheSearchLoopAndReadsWhatTheRunnerWrote) {
  // The doubled backslashes leave the escapes for the shell's printf to turn into CR LF. The file
  // then holds "1,2", a blank line and "3", which reads as 1, 2, 0, 3.
  standInRunner("printf '1,2\\r\\n\\r\\n3\\r\\n' > data");
  writeHead("X*2", 0, 1, 0.5f);
  // Kept from before the run, so that the joined file is compared with the head exactly as it was
  // written.
  const std::string head = fileBytes("work1.bas");
  externalRun(machine, windows, variables);
  EXPECT_EQ(samples(), (std::vector<float>{1, 2, 0, 3}));
  const std::string joined = fileBytes("work.bas");
  EXPECT_EQ(joined.substr(0, head.size()), head);
  EXPECT_NE(joined.find("OPEN \"data.\" FOR OUTPUT AS #1"), std::string::npos) << "bucl2.bas follows the head";
}

TEST_F(ExternalRun, TheCommandsRunOnABlackOnBlackScreen) {
  // Starts from a coloured screen, so the zero attributes checked below can only come from the run
  // itself.
  machine.color(14, 1);
  machine.cls();
  standInRunner("echo visible only in colour");
  writeHead("X", 0, 1, 0.5f);
  externalRun(machine, windows, variables);
  EXPECT_EQ(machine.currentAttribute(), 0x00);
  for (int row = 1; row <= Machine::Rows; ++row)
    for (int column = 1; column <= Machine::Columns; ++column)
      ASSERT_EQ(machine.attrAt(row, column), 0x00) << "(" << row << ", " << column << ")";
  EXPECT_NE(h.rowText(1).find_first_not_of(' '), std::string::npos) << "the copy's count line is there, unseen";
}

TEST_F(ExternalRun, TheRealRunnerSamplesTheFunctionFromXminToXmax) {
  if (!realRunnerBuilt()) GTEST_SKIP() << "kestrol is not built";
  // Steps of 0.25 are exact in binary, so adding them up gathers no rounding error: 0.25, 0.5 and
  // so on to 3.0, which is still included, make 12 samples.
  writeHead("X*2+fna(X)", 0.25f, 3, 0.25f);
  externalRun(machine, windows, variables);
  // The count as the search loop counts in single precision.
  std::vector<float> xs;
  for (float x = 0.25f; !(x > 3.0f); x = x + 0.25f) xs.push_back(x);
  // A fatal check, because the loop below indexes the samples by the expected count.
  ASSERT_EQ(variables.SampleCount, static_cast<int>(xs.size()));
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const float expected = xs[i] * 2 + search::F1(xs[i]);
    // The tolerance is relative above 1 and absolute below it: an expected 10 may be off by 0.001,
    // an expected 0.2 by 0.0001.
    EXPECT_NEAR(variables.SampleValues[i], expected, 1E-4f * std::max(1.0f, std::fabs(expected))) << "x = " << xs[i];
  }
}

}  // namespace
}  // namespace stabcrit::work_program
