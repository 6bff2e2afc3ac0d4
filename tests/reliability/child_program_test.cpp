// Child programs that fail: a work program killed by a signal, an editor that
// leaves no DAT. or dies, a COMSPEC that names nothing runnable (the file
// error of the failed start: 53 for no such program, 75 for one that cannot
// be run) or nothing at all. The program looks at no exit status; it goes on
// with what the files hold, or ends with its run-time error report and says on
// stderr what could not be started.
#include <gtest/gtest.h>

#include <string>

#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

const std::string Function = "F1(x)\r\n";

struct KilledRunnerCase {
  const char* what;
  std::string script;               // the stand-in kestrol
  std::vector<std::string> labels;  // bracket labels on the graph
};

void PrintTo(const KilledRunnerCase& c, std::ostream* out) { *out << c.what; }

class KilledRunner : public ::testing::TestWithParam<KilledRunnerCase> {};

TEST_P(KilledRunner, LeavesTheGraphOfWhatItWrote) {
  const KilledRunnerCase& c = GetParam();
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", KeepingEditor);
  run.putProgram("kestrol", c.script);
  run.run(OwnFunctionKeys);
  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  const int graph = run.firstScreenWith("[ Выход - Esc ]");
  ASSERT_GT(graph, 0) << c.what << ": " << screensOf(run);
  for (const std::string& label : c.labels)
    EXPECT_NE(run.dumpText(graph).find(label), std::string::npos) << c.what << ": no bracket at " << label;
  EXPECT_EQ(run.bytesOf("DAT"), Function);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, KilledRunner,
    ::testing::Values(KilledRunnerCase{"SIGKILL before any output", "#!/bin/sh\nkill -KILL $$\n", {}},
                      KilledRunnerCase{"SIGSEGV after two values",
                                       "#!/bin/sh\nprintf '1\\r\\n-1\\r\\n' > data\nkill -SEGV $$\n",
                                       {"0.000", "0.010"}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(FailingEditor, AnEditorThatRemovesDatLeadsBackToTheMenu) {
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", "#!/bin/sh\nrm -f DAT\n");
  run.run("<Enter> <Enter> <Esc>");  // item 6, its help page; the menu again; Esc ends
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_FALSE(run.screensShow("Вводим интервал"));
  EXPECT_NE(run.lastScreen().find("[ МЕНЮ Функция ]"), std::string::npos) << screensOf(run);
}

TEST(FailingEditor, AnEditorKilledBySignalLeavesDatAndTheSearchGoesOnWithIt) {
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", "#!/bin/sh\nkill -KILL $$\n");
  run.run(OwnFunctionKeys);
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_TRUE(run.screensShow("3.140")) << screensOf(run);
  EXPECT_EQ(run.bytesOf("DAT"), Function);
}

struct CommandProcessorCase {
  const char* what;
  std::string comspec;  // relative to the run's directory when it does not start with '/'
  int error;
};

void PrintTo(const CommandProcessorCase& c, std::ostream* out) { *out << c.what; }

class UnrunnableCommandProcessor : public ::testing::TestWithParam<CommandProcessorCase> {};

TEST_P(UnrunnableCommandProcessor, EndsWithTheErrorReportAndSaysWhatCouldNotStart) {
  const CommandProcessorCase& c = GetParam();
  HostileRun run;
  run.put("DAT", Function);
  fs::create_directories(run.directory / "a directory");
  run.writeFile("plain.txt", "not a program\n");
  const std::string comspec = c.comspec.front() == '/' ? c.comspec : (run.directory / c.comspec).string();
  run.run("<Esc>", {"COMSPEC=" + comspec});  // the end of work runs the erase commands
  EXPECT_EQ(run.status, 1) << c.what << ": " << screensOf(run);
  const std::string report = "Error " + std::to_string(c.error) + "  at pgm-ctr:";
  EXPECT_NE(run.lastScreen().find(report), std::string::npos) << c.what << ": " << screensOf(run);
  EXPECT_NE(run.errors.find("cannot start " + comspec), std::string::npos) << c.what << ": " << run.errors;
  EXPECT_EQ(run.bytesOf("DAT"), Function);
}

INSTANTIATE_TEST_SUITE_P(Hostile, UnrunnableCommandProcessor,
                         ::testing::Values(CommandProcessorCase{"a missing program", "/nonexistent/command.com", 53},
                                           CommandProcessorCase{"a directory", "a directory", 75},
                                           CommandProcessorCase{"a file that is not executable", "plain.txt", 75}),
                         [](const auto& info) { return caseName(info.param.what); });

// COMSPEC set to nothing is COMSPEC not set: the bundled doscmd runs the
// erase commands of the end of work.
TEST(EmptyComspec, IsTakenAsUnsetAndTheBundledCommandProcessorRuns) {
  HostileRun run;
  run.put("DAT", Function);
  run.put("work.bas", "10 END\r\n");
  run.run("<Esc>", {"COMSPEC="});
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_NE(run.lastScreen().find("File not found"), std::string::npos) << screensOf(run);
  EXPECT_FALSE(run.has("work.bas")) << "the erase command ran";
  EXPECT_EQ(run.bytesOf("DAT"), Function);
}

}  // namespace
}  // namespace stabcrit::testing
