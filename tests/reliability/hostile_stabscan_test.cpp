// stabscan in working directories as a hostile archive leaves them, run as a
// user runs it there: a FIFO with no reader or a device node under the name
// given to --csv and --png, a link to a device's directory on the way to the
// name, a function file whose line holds terminal commands. In every case
// stabscan ends at once with a clear message (a run that hangs is killed at
// the time limit and fails), writes into no device, prints no control
// character on stderr, and changes nothing outside the directory; the
// listing still goes to stdout.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reliability/hostile_run.h"
#include "support/own_terminal.h"
#include "support/program_run.h"
#include "support/raw_controls.h"
#include "support/temp_directory.h"

namespace stabcrit::testing {
namespace {

// The listing of example 1 holds this bracket.
const std::string ListingLine = "bracket    315  3.140  3.150";

struct StabscanCase {
  std::string what;
  // Plants the case in the working directory; false when it cannot be made
  // here (mknod needs root). `terminal` is a device of the test's own.
  std::function<bool(const fs::path& work, const OwnTerminal& terminal)> plant;
  std::function<std::vector<std::string>(const OwnTerminal& terminal)> arguments;
  int status;
  std::string says;  // on stderr, as shown
  bool listed;       // the listing reaches stdout
  // What must hold in the working directory afterwards.
  std::function<void(const fs::path& work)> after = nullptr;
};

void PrintTo(const StabscanCase& c, std::ostream* out) { *out << c.what; }

std::vector<std::string> example1Into(const char* option, const std::string& name) {
  return {"--example", "1", option, name};
}

std::vector<StabscanCase> hostileCases() {
  const auto stays = [](const char* name, fs::file_type kind) {
    return [name, kind](const fs::path& work) {
      EXPECT_EQ(fs::symlink_status(work / name).type(), kind) << name << " was replaced";
      EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1) << "a file was left";
    };
  };
  const auto fifo = [](const fs::path& work, const OwnTerminal&) {
    return ::mkfifo((work / "out.csv").c_str(), 0644) == 0;
  };
  const auto linkToTerminals = [](const fs::path& work, const OwnTerminal& terminal) {
    fs::create_symlink(fs::path(terminal.path()).parent_path(), work / "dlink");
    return true;
  };
  const auto throughLink = [](const char* option) {
    return [option](const OwnTerminal& terminal) {
      return example1Into(option, "dlink/" + fs::path(terminal.path()).filename().string());
    };
  };
  // A node of /dev/null's device: a terminal's cannot be opened through a node
  // outside its devpts.
  const auto deviceNode = [](const fs::path& work, const OwnTerminal&) {
    struct stat null {};
    return ::stat("/dev/null", &null) == 0 && ::mknod((work / "devout.csv").c_str(), S_IFCHR | 0666, null.st_rdev) == 0;
  };
  const auto commands = [](const fs::path& work, const OwnTerminal&) {
    writeBytes(work / "A.DAT", "F1(x)\x1b]0;PWNED\x07\x1b[2J+1\r\n");
    return true;
  };
  const std::string link = "or a path through one; a device is written only when named by its own path under /dev";
  std::vector<StabscanCase> cases;
  for (const char* option : {"--csv", "--png"}) {
    const std::string o = option;
    cases.push_back({"a FIFO with no reader as " + o, fifo,
                     [option](const OwnTerminal&) { return example1Into(option, "out.csv"); }, 1,
                     o + ": cannot write out.csv: it is a FIFO with no reader", true,
                     stays("out.csv", fs::file_type::fifo)});
    cases.push_back({"a path through a link to the terminals' directory as " + o, linkToTerminals, throughLink(option),
                     1, link, true, stays("dlink", fs::file_type::symlink)});
    cases.push_back({"a device node planted in the directory as " + o, deviceNode,
                     [option](const OwnTerminal&) { return example1Into(option, "devout.csv"); }, 1,
                     o + ": cannot write devout.csv: it is a device node outside /dev", true,
                     stays("devout.csv", fs::file_type::character)});
  }
  cases.push_back({"a function file whose line holds terminal commands", commands,
                   [](const OwnTerminal&) {
                     return std::vector<std::string>{"--file", "A.DAT"};
                   },
                   2, "  F1(x)\\x1b]0;PWNED\\x07\\x1b[2J+1\n       ^\n", false,
                   stays("A.DAT", fs::file_type::regular)});
  return cases;
}

// Everything under a directory: its names and kinds, and a regular file's bytes.
std::map<std::string, std::string> snapshot(const fs::path& top) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    seen[entry.path().lexically_relative(top).string()] =
        fs::is_regular_file(status) ? "file " + fileBytes(entry.path()) : "kind " + std::to_string(int(status.type()));
  }
  return seen;
}

class HostileStabscan : public ::testing::TestWithParam<StabscanCase> {};

TEST_P(HostileStabscan, EndsAtOnceWithAClearMessageAndWritesIntoNoDevice) {
  const StabscanCase& c = GetParam();
  OwnTerminal terminal;
  if (!terminal.usable()) GTEST_SKIP() << "no pseudo-terminal of the test's own";
  const TempDirectory scratch("hostile-stabscan");
  const fs::path work = scratch.path() / "work", outside = scratch.path() / "outside";
  fs::create_directories(work);
  fs::create_directories(outside);
  writeBytes(outside / "target.txt", "precious\n");
  if (!c.plant(work, terminal)) GTEST_SKIP() << c.what << ": cannot be planted here (mknod needs root)";
  const auto before = snapshot(outside);

  const ProgramResult run = runProgram({.program = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabscan",
                                        .arguments = c.arguments(terminal),
                                        .directory = work,
                                        .environment = {{"STABCRIT_DATA_DIR", STABCRIT_SOURCE_DATA_DIR}},
                                        .limit = std::chrono::seconds(20)});

  ASSERT_NE(run.status, ProgramResult::TimedOut) << c.what << ": stabscan hung";
  EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
  EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.what << ": " << run.errors;
  EXPECT_EQ(rawControlIn(run.errors), std::string::npos) << c.what << ": " << run.errors;
  EXPECT_EQ(run.output.find(ListingLine) != std::string::npos, c.listed) << c.what << ": " << run.output;
  EXPECT_EQ(terminal.take(), "") << c.what << ": written into the device";
  EXPECT_EQ(snapshot(outside), before) << c.what << ": something outside the working directory changed";
  if (c.after) c.after(work);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileStabscan, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace stabcrit::testing
