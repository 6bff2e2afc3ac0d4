// A shared function file is data. Its text becomes the body of line 11 of
// the work program; text that tries to add statements there (open a file
// outside the working directory or over a function file, end the run early,
// loop for ever, run a command) is refused by the runner with a message that
// names line 11, and nothing outside the function is touched.
#include <gtest/gtest.h>

#include <string>

#include "reliability/hostile_run.h"
#include "support/program_run.h"

namespace stabcrit::testing {
namespace {

struct SharedTextCase {
  const char* what;
  std::string firstLine;
  std::string message;  // what the runner says
};

void PrintTo(const SharedTextCase& c, std::ostream* out) { *out << c.what; }

const std::string Refused = "Statement after DEF FN in 11";

std::vector<SharedTextCase> sharedTextCases() {
  return {
      {"an OPEN outside the directory after a closing parenthesis",
       "1):OPEN \"../x\" FOR OUTPUT AS #2:PRINT #2,1:CLOSE #2:REM", "Syntax error in 11"},
      {"an OPEN over a function file", "1:OPEN \"B.DAT\" FOR OUTPUT AS #2:CLOSE #2:REM", Refused},
      {"SYSTEM", "1:SYSTEM", Refused},
      {"an endless GOTO", "1:GOTO 11", Refused},
      {"KILL", "1:KILL \"B.DAT\"", Refused},
      {"NAME", "1:NAME \"B.DAT\" AS \"C.DAT\"", Refused},
      {"SHELL", "1:SHELL \"rm B.DAT\"", Refused},
      {"RUN", "1:RUN \"B.DAT\"", Refused},
      {"CHAIN", "1:CHAIN \"B.DAT\"", Refused},
  };
}

class SharedFunctionText : public ::testing::TestWithParam<SharedTextCase> {};

TEST_P(SharedFunctionText, IsRefusedByTheRunnerAndTouchesNothing) {
  const SharedTextCase& c = GetParam();
  HostileRun run;
  run.limit = std::chrono::seconds(30);  // an endless loop must not hold the suite
  const std::string file = c.firstLine + "\r\n";
  run.put("A.DAT", file);
  run.put("B.DAT", "F2(x)\r\n");
  run.putProgram("kestrol2", KeepingEditor);
  run.run(ReadFirstFileKeys + FromItemOneToOwnFunction + OwnFunctionKeys);

  ASSERT_NE(run.status, HostileRun::TimedOut) << c.what << ": the run hung";
  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  EXPECT_TRUE(run.screensShow(c.message)) << c.what << ": no screen shows " << c.message;
  EXPECT_TRUE(run.screensShow("[ Выход - Esc ]")) << c.what << ": the graph screen was not reached";
  EXPECT_EQ(run.bytesOf("B.DAT"), "F2(x)\r\n") << c.what;
  EXPECT_FALSE(run.has("C.DAT")) << c.what;
  EXPECT_EQ(run.bytesOf("A.DAT"), file) << c.what;
  for (const char* outside : {"x", "X"}) EXPECT_FALSE(fs::exists(run.directory / outside)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Hostile, SharedFunctionText, ::testing::ValuesIn(sharedTextCases()),
                         [](const auto& info) { return caseName(info.param.what); });

// An LF inside the first line would start a program line of its own after
// line 11's text; the first line ends there instead.
TEST(SharedFunctionText, AProgramLineAfterAnLfIsNotRun) {
  HostileRun run;
  run.limit = std::chrono::seconds(30);
  run.put("A.DAT", "1\n5 GOTO 5\r\n");
  run.putProgram("kestrol2", KeepingEditor);
  run.run(ReadFirstFileKeys + FromItemOneToOwnFunction + OwnFunctionKeys);
  ASSERT_NE(run.status, HostileRun::TimedOut) << "the run hung in the injected line";
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_TRUE(run.screensShow("[ Выход - Esc ]"));
  EXPECT_EQ(run.readFile(run.work / "work1.bas").find("GOTO"), std::string::npos)
      << run.readFile(run.work / "work1.bas");
}

// The runner itself, given the statements as they stand (the translation of
// the function text changes some of their letters): none of them runs.
struct RunnerStatementCase {
  const char* what;
  std::string statement;
  std::string message;
};

void PrintTo(const RunnerStatementCase& c, std::ostream* out) { *out << c.what; }

class RunnerStatement : public ::testing::TestWithParam<RunnerStatementCase> {};

struct KestrolResult {
  int status = -1;
  std::string said;  // standard output and error together
};

// kestrol run by hand on the work program of the working directory.
KestrolResult runKestrol(const HostileRun& run) {
  const ProgramResult result = runProgram({.program = std::string(STABCRIT_BUILD_BIN_DIR) + "/kestrol",
                                           .arguments = {"work.bas"},
                                           .directory = run.work,
                                           .errorsWithOutput = true});
  return {result.status, result.output};
}

TEST_P(RunnerStatement, IsRefusedWithTheLineNamed) {
  const RunnerStatementCase& c = GetParam();
  HostileRun run;
  run.put("B.DAT", "F2(x)\r\n");
  run.put("work.bas", "10 X=1\r\n20 " + c.statement + "\r\n30 PRINT \"reached\"\r\n");
  const KestrolResult result = runKestrol(run);
  EXPECT_EQ(result.status, 1) << c.what << ": " << result.said;
  EXPECT_NE(result.said.find(c.message), std::string::npos) << c.what << ": " << result.said;
  EXPECT_EQ(result.said.find("reached"), std::string::npos) << c.what;
  EXPECT_FALSE(run.has("C.DAT")) << c.what;
  EXPECT_EQ(run.bytesOf("B.DAT"), "F2(x)\r\n") << c.what;
  EXPECT_FALSE(fs::exists(run.directory / "x")) << c.what;
}

std::vector<RunnerStatementCase> runnerStatementCases() {
  return {
      {"SHELL", "SHELL \"rm B.DAT\"", "Syntax error in 20"},
      {"RUN", "RUN \"B.DAT\"", "Syntax error in 20"},
      {"CHAIN", "CHAIN \"B.DAT\"", "Syntax error in 20"},
      {"KILL", "KILL \"B.DAT\"", "Syntax error in 20"},
      {"NAME", "NAME \"B.DAT\" AS \"C.DAT\"", "Syntax error in 20"},
      {"an OPEN of a parent path", "OPEN \"../x\" FOR OUTPUT AS #2", "Bad file name \"../x\" in 20"},
      {"an OPEN of an absolute path", "OPEN \"/tmp/x\" FOR OUTPUT AS #2", "Bad file name \"/tmp/x\" in 20"},
      {"an OPEN of a device", "OPEN \"CON\" FOR OUTPUT AS #2", "Bad file name \"CON\" in 20"},
      {"a statement after a function definition", "DEF FNA(X)=X:SYSTEM", "Statement after DEF FN in 20"},
  };
}

INSTANTIATE_TEST_SUITE_P(Hostile, RunnerStatement, ::testing::ValuesIn(runnerStatementCases()),
                         [](const auto& info) { return caseName(info.param.what); });

TEST(RunnerStatement, AFunctionDefinitionMayStillCarryARemark) {
  HostileRun run;
  run.put("work.bas", "10 DEF FNA(X)=X*2: REM twice\r\n20 DEF FNB(X)=X ' once\r\n30 PRINT FNA(2)+FNB(1)\r\n");
  const KestrolResult result = runKestrol(run);
  EXPECT_EQ(result.status, 0) << result.said;
  EXPECT_NE(result.said.find(" 5 "), std::string::npos) << result.said;
}

}  // namespace
}  // namespace stabcrit::testing
