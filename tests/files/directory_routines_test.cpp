/*
 * Runs the save, scan and restore routines against real directories and checks the names they list
 * and the places they return to. SaveDirectory fills a DirectoryState with the current directory
 * and transfer area, ScanDirectory goes into a directory and fills the state's 1-based name list,
 * and RestoreDirectory goes back by what was saved, so the save has to come first. The tests run
 * in the fixture's temporary directory and compare DOS-style entries with the host files behind
 * them. The cases with a key pressed during a scan build their own machine, whose display types at
 * a chosen poll.
 */
#include "files/directory_routines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/directory_calls.h"
#include "files/files_fixture.h"
#include "files/typing_display.h"
#include "platform/basic/basic_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_interrupt.h"
#include "platform/dos/dos_names.h"

namespace stabcrit::files {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class DirectoryRoutines : public testing::FilesTest {
 protected:
  // The read action's use of the routines.
  void scanWorkingDirectory(platform::Machine& on) {
    // The save comes before the scan because savedDirectoryPath reads the path out of the state
    // that SaveDirectory has just filled.
    SaveDirectory(on, state);
    ScanDirectory(on, state, savedDirectoryPath(state), "????????.dat");
    RestoreDirectory(on, state);
  }
  std::vector<std::string> names() const {
    // Slot 0 of NameList is skipped: the names lie in 1 to NameCount, so a count of 2 copies slots
    // 1 and 2, and a count of 0 gives an empty vector.
    return std::vector<std::string>(state.NameList.begin() + 1, state.NameList.begin() + 1 + state.NameCount);
  }
  platform::FarAddress transferArea(platform::Machine& on) {
    platform::FarAddress at;
    GETDTA(on, at.segment, at.offset);
    return at;
  }

  DirectoryState state;
};

TEST_F(DirectoryRoutines, SaveDirectoryRemembersDriveDirectoryAndTransferArea) {
  const platform::FarAddress before = transferArea(machine);
  SaveDirectory(machine, state);
  const std::string dos = platform::dosDirectoryOf(fs::current_path());
  // Guards the subtraction below: the sizes are unsigned, so a path over 63 characters would wrap
  // to a huge blank count instead of going negative.
  ASSERT_LT(dos.size(), 63u) << "the temporary directory is too deep for this case";
  // Drive prefix, path, NUL and blanks make 67 characters: a path of 20 gives 3 + 20 + 1 + 43.
  EXPECT_EQ(state.SavedDirectory, "C:\\" + dos + '\0' + std::string(63 - dos.size(), ' '));
  EXPECT_EQ(state.SavedDirectory.size(), 67u);
  EXPECT_EQ(state.SavedTransferArea, before);
  EXPECT_EQ(state.SearchSpec, "????????.dat\0"s);
}

TEST_F(DirectoryRoutines, ADirectoryDeeperThanDosAllowsIsKeptWholeAndRestored) {
  fs::path deep = directory();
  // Each level adds a separator and seven characters, so the eight levels alone add 64, and with
  // the temporary directory in front the path passes the 64 asserted below.
  for (int level = 1; level <= 8; ++level) deep /= "level " + std::to_string(level);
  fs::create_directories(deep);
  fs::current_path(deep);
  SaveDirectory(machine, state);
  const std::string dos = platform::dosDirectoryOf(deep);
  ASSERT_GT(dos.size(), 64u);
  // A path this long is followed by its NUL and no blanks, so the field grows past 67 characters
  // rather than cutting the path.
  EXPECT_EQ(state.SavedDirectory, "C:\\" + dos + '\0');

  // Moves away first; otherwise the final check would hold even if RestoreDirectory did nothing.
  fs::current_path(directory());
  RestoreDirectory(machine, state);
  EXPECT_EQ(fs::current_path(), deep);
}

// The saved directory is the real path, blanks and all: the scan must go
// into that directory, not into one whose name has lost its blanks.
TEST_F(DirectoryRoutines, TheFunctionFilesAreFoundInADirectoryOfAnyName) {
  // Sixty characters, so the nested pair used below comes to 121 with its separator, well past the
  // 63 of the padded form.
  const std::string longName = "очень длинное имя каталога с функциями устойчивости стержней";
  const std::vector<std::string> paths = {
      "Рабочий стол/my functions", "dir ", "it's \"mine\"; v2, final", "dir./sub.", "日本語",
      longName + "/" + longName};
  for (const std::string& path : paths) {
    const fs::path here = directory() / path;
    fs::create_directories(here);
    writeFile((here / "my own.dat").string(), "F1(x)\r\n");
    fs::current_path(here);
    scanWorkingDirectory(machine);
    EXPECT_EQ(names(), (std::vector<std::string>{"MYOWN~1.DAT\0"s})) << path;
    EXPECT_EQ(fs::current_path(), here) << path;
  }
}

TEST_F(DirectoryRoutines, TheRootDirectoryIsADriveAndABackslash) {
  fs::current_path("/");
  SaveDirectory(machine, state);
  // The root has no path after the backslash, so all 63 places are blanks and the length is still
  // 3 + 1 + 63 = 67.
  EXPECT_EQ(state.SavedDirectory, "C:\\"s + '\0' + std::string(63, ' '));
  fs::current_path(directory());
  RestoreDirectory(machine, state);
  EXPECT_EQ(fs::current_path(), fs::path("/"));
}

TEST_F(DirectoryRoutines, ChangeDirectoryToAMissingPathIsError76) {
  try {
    ChangeDirectory(machine, "C:\\NO\\SUCH\\PLACE");
    ADD_FAILURE() << "no error";
  } catch (const platform::BasicError& e) {
    EXPECT_EQ(e.number(), platform::error::PathNotFound);
  }
}

TEST_F(DirectoryRoutines, EntriesAreTwelveCharactersWithANulAndBlanksAfterAShortName) {
  writeFile("DATA1.DAT", "a");
  writeFile("ABCDEFGH.DAT", "b");
  writeFile("notes.txt", "c");
  writeFile("NOEXT", "d");
  scanWorkingDirectory(machine);
  // ABCDEFGH.DAT fills all twelve characters and has no room for a NUL; DATA1.DAT takes nine, then
  // the NUL and two blanks. The s suffix is needed because a plain literal would end at the NUL.
  EXPECT_EQ(names(), (std::vector<std::string>{"ABCDEFGH.DAT", "DATA1.DAT\0  "s}));
  for (const std::string& entry : names()) EXPECT_EQ(entry.size(), 12u);
}

TEST_F(DirectoryRoutines, HiddenAndReadOnlyFunctionFilesAreListed) {
  writeFile(".secret.dat", "a");
  writeFile("locked.dat", "b");
  // Replaces the whole permission set, so the file has no write bit left and stands for a
  // read-only one.
  fs::permissions("locked.dat", fs::perms::owner_read | fs::perms::group_read);
  scanWorkingDirectory(machine);
  EXPECT_EQ(names(), (std::vector<std::string>{"LOCKED.DAT\0 "s, "SECRET~1.DAT"}));
}

// A subdirectory named like a function file: choosing it could only fail,
// and names inside it cannot be opened from here, so the user sees neither.
TEST_F(DirectoryRoutines, ADatNamedSubdirectoryIsNeitherListedNorScanned) {
  fs::create_directory("OLD.DAT");
  writeFile("OLD.DAT/INNER.DAT", "x");
  writeFile("TOP.DAT", "y");
  scanWorkingDirectory(machine);
  EXPECT_EQ(names(), (std::vector<std::string>{"TOP.DAT\0    "s}));
  EXPECT_EQ(fs::current_path(), directory());
}

TEST_F(DirectoryRoutines, LongAndLowerCaseHostNamesShowAsEightDotThreeAndOpenThroughThem) {
  writeFile("my long function.dat", "F1(x)\r\n");
  writeFile("lower.dat", "F2(x)\r\n");
  scanWorkingDirectory(machine);
  const std::vector<std::string> found = names();
  ASSERT_EQ(found, (std::vector<std::string>{"LOWER.DAT\0  "s, "MYLONG~1.DAT"}));
  const char* expected[] = {"F2(x)", "F1(x)"};
  for (int i = 0; i < 2; ++i) {
    const std::string& entry = found[i];
    // The name ends at the NUL when there is one. MYLONG~1.DAT has none, so find gives npos and
    // substr takes the whole entry.
    machine.files().openInput(entry.substr(0, entry.find('\0')), 1);
    EXPECT_EQ(machine.files().readLine(1), expected[i]) << entry;
    machine.files().close(1);
  }
}

TEST_F(DirectoryRoutines, NoFunctionFilesGiveAnEmptyList) {
  writeFile("readme.txt", "x");
  scanWorkingDirectory(machine);
  EXPECT_EQ(state.NameCount, 0);
}

TEST_F(DirectoryRoutines, TheListGrowsWithTheNamesFoundInNameOrder) {
  // Written from 60 down to 1, so that a list in order of creation would not pass for one in name
  // order.
  for (int i = 60; i >= 1; --i) writeFile("F" + std::to_string(i) + ".DAT", "x");
  scanWorkingDirectory(machine);
  ASSERT_EQ(state.NameCount, 60);
  EXPECT_EQ(state.NameList[1], "F1.DAT\0     "s);
  // The order is that of text, not of numbers: F10 follows F1 and comes before F2, which leaves F9
  // last of the sixty.
  EXPECT_EQ(state.NameList[2], "F10.DAT\0    "s);
  EXPECT_EQ(state.NameList[60], "F9.DAT\0     "s);
}

// NameCount is 16 bits: a directory with more function files than that fills
// the list, and the scan ends at the first name that does not fit and says so.
TEST_F(DirectoryRoutines, TheListHoldsAtMost32767NamesAndSaysWhenItWasCut) {
  char name[16];
  // The bound is inclusive, which makes one file more than the list holds: N00000 to N32767 are
  // 32768 names for 32767 slots. The last slot therefore gets N32766.DAT, and N32767.DAT is the
  // one that does not fit.
  for (int n = 0; n <= NameListLimit; ++n) {
    std::snprintf(name, sizeof name, "N%05d.DAT", n);
    const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  scanWorkingDirectory(machine);
  EXPECT_EQ(state.NameCount, NameListLimit);
  EXPECT_TRUE(state.NameListCut);
  EXPECT_EQ(state.NameList[NameListLimit], "N32766.DAT\0 "s);

  fs::remove("N32767.DAT");  // now every name fits
  eraseNameList(state);
  scanWorkingDirectory(machine);
  EXPECT_EQ(state.NameCount, NameListLimit);
  EXPECT_FALSE(state.NameListCut);
}

// Looking for a key between two entries presents no frame: nothing on the
// screen changes while the scan runs.
TEST_F(DirectoryRoutines, TheScanPresentsNoFrameForEachEntry) {
  for (int i = 1; i <= 200; ++i) writeFile("F" + std::to_string(i) + ".DAT", "x");
  machine.print("before the scan");
  machine.step();
  // Counted after the text has been printed and a step taken, so that showing the text is not
  // charged to the scan.
  const int before = pc.display->framesPresented();
  scanWorkingDirectory(machine);
  ASSERT_EQ(state.NameCount, 200);
  EXPECT_LE(pc.display->framesPresented() - before, 1);
}

TEST_F(DirectoryRoutines, ScanningAnotherDirectoryLeavesItCurrentAndRestoreComesBack) {
  fs::create_directory("other");
  writeFile("other/IN.DAT", "x");
  writeFile("HERE.DAT", "y");
  const platform::FarAddress dta = transferArea(machine);
  SaveDirectory(machine, state);
  ScanDirectory(machine, state, "C:\\" + platform::dosDirectoryOf(directory() / "other"), "????????.dat");
  EXPECT_EQ(names(), (std::vector<std::string>{"IN.DAT\0     "s}));
  EXPECT_EQ(fs::current_path(), directory() / "other");
  // ScanDirectory works with a transfer area of its own and leaves it set, as it leaves the other
  // directory current; RestoreDirectory has to undo both.
  EXPECT_NE(transferArea(machine), dta);
  RestoreDirectory(machine, state);
  EXPECT_EQ(fs::current_path(), directory());
  EXPECT_EQ(transferArea(machine), dta);
}

// The machine of the key cases: keys arrive while the scan runs.
struct TypingMachine {
  TypingMachine() {
    // The machine takes ownership of the display, so the plain pointer is kept before the move. It
    // is good for as long as the machine lives.
    auto owned = std::make_unique<testing::TypingDisplay>();
    display = owned.get();
    machine = std::make_unique<platform::Machine>(std::move(owned));
  }
  testing::TypingDisplay* display;
  std::unique_ptr<platform::Machine> machine;
};

TEST_F(DirectoryRoutines, EscDuringTheScanEndsItAndPutsTheDirectoryBack) {
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"}) writeFile(name, "x");
  fs::create_directory("elsewhere");
  TypingMachine typing;
  const platform::FarAddress dta = transferArea(*typing.machine);
  SaveDirectory(*typing.machine, state);
  // Keys are set for an absolute poll number, so the polls made before the scan are added to the
  // one wanted.
  const int pollsBefore = typing.display->polls();
  typing.display->at(pollsBefore + 3, platform::ordinaryKey(27));  // while the third entry is examined
  ScanDirectory(*typing.machine, state, savedDirectoryPath(state), "????????.dat");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.DAT\0      "s, "B.DAT\0      "s}));
  EXPECT_EQ(fs::current_path(), directory());
  // No RestoreDirectory is called in this test: a scan ended by Esc has to put the transfer area
  // back itself.
  EXPECT_EQ(transferArea(*typing.machine), dta);
}

TEST_F(DirectoryRoutines, AnotherKeyPausesTheScanUntilAFurtherKeyWhichIsDiscarded) {
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) writeFile(name, "x");
  TypingMachine typing;
  SaveDirectory(*typing.machine, state);
  const int pollsBefore = typing.display->polls();
  // The x comes at the second poll and starts the pause; the Esc is set so far on that it can only
  // arrive if the scan keeps polling while paused.
  typing.display->at(pollsBefore + 2, platform::ordinaryKey('x'));
  typing.display->at(pollsBefore + 1000, platform::ordinaryKey(27));  // the key that ends the pause
  ScanDirectory(*typing.machine, state, savedDirectoryPath(state), "????????.dat");
  EXPECT_TRUE(typing.display->allTyped());
  EXPECT_EQ(state.NameCount, 3);  // the Esc that ended the pause was discarded, not obeyed
  // The key that ended the pause must also be gone from the queue, or the next prompt would
  // receive it.
  EXPECT_FALSE(typing.machine->keyAvailable());
}

}  // namespace
}  // namespace stabcrit::files
