// Working directories the program cannot write, a data directory without
// bucl2.bas, work files it cannot replace. A save says why it failed; a
// search that cannot write its work program ends with the run-time error
// report (the program's own way of failing a file service); DAT is kept.
//
// The tests run as root: a read-only directory is a read-only bind mount in
// a mount namespace of the run's own (unshare -m), or the program runs as
// nobody (setpriv). Where neither can be had the test is skipped and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos/dos_names.h"
#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

const std::string Function = "F1(x)\r\n";

// Item 8 with a name (refused: a key), then item 6 from item 8 (two Ups).
const std::string SaveThenSearchKeys = SaveKeys + "a.dat <Enter> <Enter> <Up> <Up> " + OwnFunctionKeys;

bool commandWorks(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool canUseMountNamespaces() { return geteuid() == 0 && commandWorks("unshare -m true"); }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void expectSaveAndSearchFail(const HostileRun& run, const std::string& saveReason, const std::string& report) {
  EXPECT_EQ(run.status, 1) << screensOf(run);
  EXPECT_TRUE(run.screensShow("ФУНКЦИЯ НЕ СОХРАНЕНА: " + saveReason)) << screensOf(run);
  EXPECT_NE(run.lastScreen().find(report), std::string::npos) << screensOf(run);
  EXPECT_NE(run.errors.find("work1.bas"), std::string::npos) << "stderr should name the file: " << run.errors;
  EXPECT_EQ(run.bytesOf("DAT"), Function);
  EXPECT_EQ(run.names(), (std::set<std::string>{"DAT"}));
}

// The run's working directory becomes a read-only bind mount, in a mount
// namespace of the run's own.
void runOnAReadOnlyMount(HostileRun& run) {
  const fs::path w = run.work;
  run.wrapper = {"unshare", "-m", "sh", "-c",
                 "mount --bind " + quoted(w) + " " + quoted(w) + " && mount -o remount,ro,bind " + quoted(w) +
                     " && cd " + quoted(w) + " && exec \"$0\""};
}

const std::string AsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Why the program cannot be run as nobody here, or empty when it can.
std::string whyNotAsNobody() {
  if (geteuid() != 0 || !commandWorks(AsNobody + "true")) return "needs root and setpriv to run the program as nobody";
  if (!commandWorks(AsNobody + "test -x " + quoted(fs::path(STABCRIT_BUILD_BIN_DIR) / "stabcrit")))
    return "nobody cannot reach the built programs in " STABCRIT_BUILD_BIN_DIR;
  return {};
}

// The run as nobody in a working directory nobody may read but not write
// (the key script is written when the run starts, readable by all).
void runAsNobody(HostileRun& run) {
  fs::create_directories(run.screens);
  ::chmod(run.directory.c_str(), 0755);
  ::chmod(run.screens.c_str(), 0777);
  ::chmod(run.programs.path().c_str(), 0755);  // nobody must reach the stand-in editor
  ::chmod(run.work.c_str(), 0555);
  run.wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST(ReadOnlyDirectory, OnAReadOnlyMountTheSaveSaysSoAndTheSearchEndsWithError70) {
  if (!canUseMountNamespaces()) GTEST_SKIP() << "needs root and unshare -m for a read-only bind mount";
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", KeepingEditor);
  runOnAReadOnlyMount(run);
  run.run(SaveThenSearchKeys);
  expectSaveAndSearchFail(run, "ДИСК ЗАЩИЩЕН ОТ ЗАПИСИ", "Error 70  at pgm-ctr:");
}

TEST(ReadOnlyDirectory, AsAUserWithoutWriteAccessTheSaveSaysSoAndTheSearchEndsWithError75) {
  if (const std::string why = whyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", KeepingEditor);
  runAsNobody(run);
  run.run(SaveThenSearchKeys);
  expectSaveAndSearchFail(run, "КАТАЛОГ ЗАЩИЩЕН ОТ ЗАПИСИ", "Error 75  at pgm-ctr:");
}

// Item 6 where no DAT can be created, with the real editor: it says so once,
// as it opens (Enter, which cannot save, says nothing more), Esc leaves it,
// nothing is written, and the program goes back to the menu as with no
// function; Esc then ends the work.
const std::string OwnFunctionLeftWithEsc = "<Enter> <Enter> F1(x) <Enter> <Esc> <Esc>";

void expectTheEditorLeftWithNothingWritten(const HostileRun& run, const std::string& reason) {
  EXPECT_EQ(run.status, 0) << screensOf(run);
  const int note = run.firstScreenWith("Файл DAT. не создать (" + reason + "): функция не сохранится, Esc - выйти");
  ASSERT_GT(note, 0) << screensOf(run);
  bool menuAgain = false;
  for (int n = note + 1; n <= run.dumpCount() && !menuAgain; ++n)
    menuAgain = run.dumpText(n).find("[ МЕНЮ Функция ]") != std::string::npos;
  EXPECT_TRUE(menuAgain) << "the Function menu did not come back after the editor; " << screensOf(run);
  EXPECT_FALSE(run.screensShow("не удалось записать")) << "said a second time; " << screensOf(run);
  EXPECT_FALSE(run.screensShow("Вводим интервал")) << "there is no function to search";
  EXPECT_EQ(run.names(), std::set<std::string>{});
}

TEST(ReadOnlyDirectory, OnAReadOnlyMountWithoutDatTheEditorSaysSoAndEscLeavesIt) {
  if (!canUseMountNamespaces()) GTEST_SKIP() << "needs root and unshare -m for a read-only bind mount";
  HostileRun run;
  runOnAReadOnlyMount(run);
  run.run(OwnFunctionLeftWithEsc);
  expectTheEditorLeftWithNothingWritten(run, "Read-only file system");
}

TEST(ReadOnlyDirectory, AsAUserWithoutWriteAccessWithoutDatTheEditorSaysSoAndEscLeavesIt) {
  if (const std::string why = whyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
  HostileRun run;
  runAsNobody(run);
  run.run(OwnFunctionLeftWithEsc);
  expectTheEditorLeftWithNothingWritten(run, "Permission denied");
}

TEST(MissingFixedPart, WithoutBucl2AnywhereTheCommandsSaySoAndTheGraphIsEmpty) {
  if (!canUseMountNamespaces()) GTEST_SKIP() << "needs root and unshare -m to hide the data directories";
  HostileRun run;
  run.put("DAT", Function);
  // Not even then is one from the working directory taken.
  run.put("bucl2.bas", "310 OPEN \"KEEP.DAT\" FOR OUTPUT AS #1\r\n320 PRINT #1,\"lost\"\r\n330 CLOSE #1\r\n");
  run.put("KEEP.DAT", Function);
  run.putProgram("kestrol2", KeepingEditor);
  const fs::path empty = run.directory / "empty";
  fs::create_directories(empty);
  // Every place the programs look for bucl2.bas is covered by an empty tmpfs.
  std::set<fs::path> places = {STABCRIT_SOURCE_DATA_DIR};
  for (const fs::path& place : platform::dataDirectories()) places.insert(place.lexically_normal());
  std::string hide;
  for (const fs::path& place : places) {
    std::error_code ec;
    if (fs::is_directory(place, ec)) hide += "mount -t tmpfs -o ro none " + quoted(place) + " && ";
  }
  run.wrapper = {"unshare", "-m", "sh", "-c", hide + "exec \"$0\""};
  run.run(OwnFunctionKeys, {"STABCRIT_DATA_DIR=" + empty.string()});

  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_TRUE(run.screensShow("File not found - BUCL2.BAS")) << screensOf(run);
  EXPECT_TRUE(run.screensShow("Cannot open work.bas")) << screensOf(run);
  EXPECT_TRUE(run.screensShow("[ Выход - Esc ]"));
  EXPECT_TRUE(fs::exists(fs::path(STABCRIT_SOURCE_DATA_DIR) / "bucl2.bas")) << "the mount stayed in its namespace";
  EXPECT_EQ(run.bytesOf("DAT"), Function);
  EXPECT_EQ(run.bytesOf("KEEP.DAT"), Function);
}

TEST(UnwritableWorkFile, AWorkProgramHeadThatIsADirectoryEndsWithError75AndKeepsIt) {
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", KeepingEditor);
  fs::create_directory(run.work / "work1.bas");
  fs::create_directory(run.work / "work1.bas" / "inside");
  run.run(OwnFunctionKeys);
  EXPECT_EQ(run.status, 1) << screensOf(run);
  EXPECT_NE(run.lastScreen().find("Error 75  at pgm-ctr:"), std::string::npos) << screensOf(run);
  EXPECT_TRUE(fs::is_directory(run.work / "work1.bas" / "inside"));
  EXPECT_EQ(run.bytesOf("DAT"), Function);
}

TEST(UnwritableWorkFile, AResultFileThatIsADirectoryIsReportedByTheRunnerAndTheProgramAndKept) {
  HostileRun run;
  run.put("DAT", Function);
  run.putProgram("kestrol2", KeepingEditor);
  fs::create_directory(run.work / "data");
  run.run("<Enter> " + OwnFunctionKeys);  // one key more, for the program's window
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_TRUE(run.screensShow("Path/File access error in 310")) << screensOf(run);
  EXPECT_TRUE(run.screensShow("[ РЕЗУЛЬТАТЫ НЕ ПРОЧИТАНЫ ]")) << screensOf(run);
  EXPECT_TRUE(run.screensShow("ЭТО КАТАЛОГ, А НЕ ФАЙЛ")) << screensOf(run);
  EXPECT_TRUE(run.screensShow("[ Выход - Esc ]"));
  EXPECT_TRUE(fs::is_directory(run.work / "data"));
  EXPECT_EQ(run.bytesOf("DAT"), Function);
}

}  // namespace
}  // namespace stabcrit::testing
