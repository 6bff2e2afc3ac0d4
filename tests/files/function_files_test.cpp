/*
 * Drives the save and read actions for function files through scripted keys and checks the screen,
 * the variables and the files on disk after each. A save copies the working file DAT to a typed
 * name; a read offers the .DAT files in a menu, copies the chosen one over DAT and puts its first
 * line in FunctionText. Keys and screen checks are queued as turns before the action is called,
 * and each is used when the program waits for a key. The failure cases compare directory contents
 * before and after, to show that a refused action changed nothing.
 */
#include "files/function_files.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/files_fixture.h"
#include "support/own_file_system.h"
#include "support/screen_assertions.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::files {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::cp866;
using testing::inOwnFileSystem;
using testing::remountCurrentReadOnly;
using toolbox::COLORATTR;

// A function file as the editor leaves it, with bytes after the first line
// that only a byte-for-byte copy keeps.
const std::string FunctionFile = "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36\r\nsecond line\r\n\x1a\0\xff tail"s;

constexpr int SaveAttr = COLORATTR(14, 1);
constexpr int WhiteOnBlue = COLORATTR(15, 1);
constexpr int FailureAttr = COLORATTR(15, 4);

class FunctionFiles : public testing::FilesTest {
 protected:
  void save() { saveFunctionFile(machine, windows, variables); }
  // The Function menu cycle leaves its menu window open for the read action.
  void read() {
    // readFunctionFile closes this window as well as its own, so a depth of 0 after read() means
    // that both actions on the stack were balanced.
    windows.WOPEN(7, 5, 11, 70, COLORATTR(14, 1), 2, 2, 0);
    readFunctionFile(machine, windows, menu, variables, fileMenu);
  }
  // At the save prompt: type the name and Enter.
  void typeName(const std::string& scriptKeys) { keys(scriptKeys + " <Enter>"); }

  // The UTF-8 text in CP866 from (row, column) on, every cell in the attribute.
  static void expectText(const platform::Machine& m, int row, int column, const char* utf8, int attribute) {
    // One byte per character after the conversion, so text.size() is also the number of screen
    // cells; the UTF-8 length would be too large for Cyrillic text.
    const std::string text = cp866(utf8);
    EXPECT_EQ(cells(m, row, column, static_cast<int>(text.size())), text) << "row " << row;
    for (int c = column; c < column + static_cast<int>(text.size()); ++c)
      EXPECT_EQ(m.attrAt(row, c), attribute) << "row " << row << " column " << c;
  }

  // Called from inside a turn, while the message still waits for its key. The reason has to follow
  // the fixed prefix directly on row 21, with every cell of both in the failure colours, and the
  // request for a key stands on row 22.
  static void expectSaveFailure(const platform::Machine& m, const std::string& reason) {
    const std::string message = cp866("ФУНКЦИЯ НЕ СОХРАНЕНА: ") + cp866(reason.c_str());
    EXPECT_EQ(cells(m, 21, 2, static_cast<int>(message.size())), message);
    for (int c = 2; c < 2 + static_cast<int>(message.size()); ++c) EXPECT_EQ(m.attrAt(21, c), FailureAttr) << c;
    EXPECT_EQ(cells(m, 22, 2, 21), cp866("НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"));
  }

  // New for each test, but shared by the save() and read() calls within one, so a read sees what
  // an earlier save left here.
  state::ProgramVariables variables;
  toolbox::MenuParameters menu;
  FileMenuState fileMenu;
};

TEST_F(FunctionFiles, TheSaveWindowListsTheFunctionFilesWarnsAndPrompts) {
  writeFile("DAT", FunctionFile);
  writeFile("OLD.DAT", "old\r\n");
  writeFile("notes.txt", "x");
  // Covers the screen with a pattern, so that the comparison at the end shows whether closing the
  // window put back every cell that the window and listing had overwritten.
  testing::fillPattern(machine);
  const testing::Screen before = machine.textMemory();
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(cells(m, 1, 1, 80), std::string(80, ' '));  // the listing starts with a line end
        // The listing pads the name to eight characters before the extension. Neither DAT, which
        // has no extension, nor notes.txt appears, and the free space follows on the very next
        // row.
        EXPECT_EQ(cells(m, 2, 1, 18), "OLD     .DAT      ");
        EXPECT_NE(cells(m, 3, 1, 80).find("Bytes free"), std::string::npos);
        expectText(m, 20, 2, "ВВЕДИТЕ ИМЯ ФАЙЛА ДЛЯ СОХРАНЕНИЯ ФУНКЦИИ", SaveAttr);
        expectText(m, 21, 1, "ЕСЛИ ВЫ ВВЕДЕТЕ ИМЯ ФАЙЛА ИЗ СПИСКА,ТО ВСЕ ДАННЫЕ В НЕМ БУДУТ УДАЛЕНЫ И", WhiteOnBlue);
        expectText(m, 22, 1, "ЗАМЕНЕНЫ ВАШИМИ !", WhiteOnBlue);
        expectText(m, 23, 1, "Имя файла [??????.dat] <Enter - пропустить>? ", WhiteOnBlue);
      },
      "NEW.DAT <Enter>");
  save();
  EXPECT_TRUE(allTurnsTaken());
  EXPECT_EQ(readFile("NEW.DAT"), FunctionFile);
  // After a save the name is kept as typed, without the NUL and blanks that a name chosen from the
  // read menu carries.
  EXPECT_EQ(variables.FileName, "NEW.DAT");
  EXPECT_EQ(windows.depth(), 0);
  EXPECT_TRUE(testing::sameScreen(before, machine.textMemory()));
}

TEST_F(FunctionFiles, SaveThenReadGivesBackTheFunctionAndTheRestOfTheFileByteForByte) {
  writeFile("DAT", FunctionFile);
  typeName("MINE.DAT");
  save();
  writeFile("DAT", "F1(x)\r\n");  // another function entered meanwhile
  variables.FunctionText = "F1(x)";

  // Enter alone takes the first name in the menu. MINE.DAT is the only one here, since DAT has no
  // extension.
  keys("<Enter>");
  read();
  EXPECT_TRUE(allTurnsTaken());
  // The chosen name is the twelve-character list entry: eight characters, the NUL and three
  // blanks.
  EXPECT_EQ(variables.FileName, "MINE.DAT\0   "s);
  EXPECT_EQ(variables.FunctionText, "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36");
  EXPECT_EQ(readFile("DAT"), FunctionFile);
  EXPECT_EQ(readFile("MINE.DAT"), FunctionFile);
  EXPECT_EQ(windows.depth(), 0);  // the read action closed the menu window
  EXPECT_EQ(machine.currentAttribute(), COLORATTR(7, 7));
  EXPECT_EQ(machine.borderColour(), 7);
}

TEST_F(FunctionFiles, ACyrillicNameIsSavedInUtf8AndReadBackUnderItsUpperCaseName) {
  writeFile("DAT", FunctionFile);
  typeName("функция.dat");
  save();
  // The file keeps the typed lower case on the host; the upper-case form appears only in the menu
  // and in FileName.
  EXPECT_EQ(readFile("функция.dat"), FunctionFile);
  writeFile("DAT", "F1(x)\r\n");
  turn([](const platform::Machine& m) { EXPECT_EQ(cells(m, 13, 56, 11), cp866("ФУНКЦИЯ.DAT")); }, "<Enter>");
  read();
  // Eleven CP866 characters and the NUL already make twelve, so no blanks follow.
  EXPECT_EQ(variables.FileName, cp866("ФУНКЦИЯ.DAT") + '\0');
  EXPECT_EQ(readFile("DAT"), FunctionFile);
}

TEST_F(FunctionFiles, EnterAloneOrBlanksOnlySaveNothing) {
  writeFile("DAT", FunctionFile);
  const auto before = snapshot();
  // Three ways to give no name: nothing at all, bare blanks, and blanks inside quotes.
  for (const char* typed : {"", "<Space> <Space>", "\" <Space> <Space> \""}) {
    typeName(typed);
    save();
    EXPECT_TRUE(allTurnsTaken()) << "[" << typed << "]: a message waits for a key";
    EXPECT_EQ(snapshot(), before) << "[" << typed << "]";
    EXPECT_EQ(windows.depth(), 0);
  }
}

TEST_F(FunctionFiles, SavingUnderAListedNameReplacesThatFile) {
  writeFile("DAT", FunctionFile);
  writeFile("OLD.DAT", "old function\r\n");
  typeName("old.dat");
  save();
  EXPECT_EQ(readFile("OLD.DAT"), FunctionFile);
  // The host tells old.dat from OLD.DAT, so a save that used the typed spelling would have left a
  // second file beside the listed one.
  EXPECT_FALSE(fs::exists(directory() / "old.dat"));
}

TEST_F(FunctionFiles, TheFirstSaveInADirectoryWithoutFunctionFilesShowsAnEmptyListingAndSaves) {
  writeFile("DAT", FunctionFile);
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(cells(m, 1, 1, 80), std::string(80, ' '));
        EXPECT_EQ(cells(m, 2, 1, 80), std::string(80, ' '));
        EXPECT_EQ(cells(m, 20, 2, 40), cp866("ВВЕДИТЕ ИМЯ ФАЙЛА ДЛЯ СОХРАНЕНИЯ ФУНКЦИИ"));
      },
      "FIRST.DAT <Enter>");
  save();
  EXPECT_EQ(readFile("FIRST.DAT"), FunctionFile);
}

TEST_F(FunctionFiles, ANameWithoutExtensionIsSavedAsItStandsAndNotOfferedForReading) {
  writeFile("DAT", FunctionFile);
  writeFile("ONE.DAT", "one\r\n");
  typeName("plain");
  save();
  EXPECT_EQ(readFile("plain"), FunctionFile);
  // Esc leaves the menu without a choice, but the names found by the scan stay in fileMenu, where
  // they can be checked.
  keys("<Esc>");
  read();
  EXPECT_EQ(fileMenu.directory.NameCount, 1);
  EXPECT_EQ(fileMenu.directory.NameList[1], "ONE.DAT\0    "s);
}

TEST_F(FunctionFiles, NamesThatAreNotPlainFileNamesAreRefusedAndNothingIsWritten) {
  writeFile("DAT", FunctionFile);
  fs::create_directory("SUB");
  fs::create_directory("FOLDER.DAT");
  struct Case {
    // In the script's key notation: <Space> stands for one key, and the escaped quotes are typed
    // as part of the answer.
    const char* typed;
    // Only the part after the fixed prefix. A device is reported in upper case and without its
    // extension, so nul.dat gives NUL.
    const char* reason;
  } cases[] = {
      {"..\\X.DAT", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА"},
      {"SUB\\X.DAT", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА"},
      {"SUB/X.DAT", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА"},
      {"/tmp/X.DAT", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА"},
      {"C:X.DAT", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ ДИСКА"},
      {"..", "НЕДОПУСТИМОЕ ИМЯ ФАЙЛА"},
      {".", "НЕДОПУСТИМОЕ ИМЯ ФАЙЛА"},
      {".DAT", "НЕТ ИМЕНИ ФАЙЛА ПЕРЕД ТОЧКОЙ"},
      {"CON", "CON - ИМЯ УСТРОЙСТВА DOS"},
      {"nul.dat", "NUL - ИМЯ УСТРОЙСТВА DOS"},
      {"lpt1.dat", "LPT1 - ИМЯ УСТРОЙСТВА DOS"},
      {"COM9", "COM9 - ИМЯ УСТРОЙСТВА DOS"},
      {"A*.DAT", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"A?.DAT", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"A;B.DAT", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"A|B.DAT", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"A+B.DAT", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"A[1].DAT", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"\"MY <Space> FILE.DAT\"", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА"},
      {"FOLDER.DAT", "ЕСТЬ КАТАЛОГ С ТАКИМ ИМЕНЕМ"},
  };
  const auto before = snapshot();
  for (const Case& c : cases) {
    typeName(c.typed);
    // The second turn of the case: the first answers the name prompt, this one the failure
    // message. Capturing c by reference is sound because save() uses up the turn before the loop
    // moves on.
    turn([&](const platform::Machine& m) { expectSaveFailure(m, c.reason); }, "x");
    save();
    EXPECT_TRUE(allTurnsTaken()) << c.typed;
    EXPECT_EQ(snapshot(), before) << c.typed;
    EXPECT_EQ(windows.depth(), 0) << c.typed;
  }
}

// The whole message on its row: no working file, or a DAT that is no file.
TEST_F(FunctionFiles, SavingWithoutAWorkingFileSaysWhyAndCreatesNothing) {
  writeFile("OTHER.DAT", "other\r\n");
  struct Case {
    const char* what;
    // Puts the case's DAT in place. The FIFO has no writer, so a save that simply opened it for
    // reading would block instead of reporting a reason.
    std::function<void()> plant;
    const char* reason;
  } cases[] = {
      {"no DAT", [] {}, "НЕТ РАБОЧЕГО ФАЙЛА DAT. (ФУНКЦИЯ НЕ ВВЕДЕНА)"},
      {"DAT a directory", [] { fs::create_directory("DAT"); }, "ФАЙЛ DAT. - ЭТО КАТАЛОГ, А НЕ ФАЙЛ"},
      {"DAT a FIFO", [] { ASSERT_EQ(::mkfifo("DAT", 0644), 0); },
       "ФАЙЛ DAT. - ЭТО НЕ ОБЫЧНЫЙ ФАЙЛ (КАНАЛ ИЛИ УСТРОЙСТВО)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before planted; the first time there is nothing to remove, which is no
    // error.
    fs::remove("DAT");
    c.plant();
    typeName("NEW.DAT");
    turn([&](const platform::Machine& m) { expectSaveFailure(m, c.reason); }, "x");
    save();
    EXPECT_TRUE(allTurnsTaken());
    // symlink_status does not follow links, so even a dangling link left under the new name would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status("NEW.DAT")));
    // One file is compared instead of a snapshot(), which would try to read the FIFO as well.
    EXPECT_EQ(readFile("OTHER.DAT"), "other\r\n");
  }
}

TEST_F(FunctionFiles, SavingIntoADirectoryWeMayNotWriteSaysSoAndChangesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every directory; the mounted case covers it";
  writeFile("DAT", FunctionFile);
  writeFile("OLD.DAT", "old\r\n");
  // Takes away the write bit of the directory but not that of OLD.DAT, and replacing OLD.DAT is
  // still expected to fail. The fixture's TearDown gives the bit back before it deletes the
  // directory.
  fs::permissions(directory(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto before = snapshot();
  for (const char* name : {"NEW.DAT", "OLD.DAT"}) {
    typeName(name);
    turn([](const platform::Machine& m) { expectSaveFailure(m, "КАТАЛОГ ЗАЩИЩЕН ОТ ЗАПИСИ"); }, "x");
    save();
    EXPECT_TRUE(allTurnsTaken()) << name;
    EXPECT_EQ(snapshot(), before) << name;
  }
}

TEST_F(FunctionFiles, AFullDiskSaysSoAndLeavesEveryFileWhole) {
  inOwnFileSystem(directory() / "disk", "size=256k", [&] {
    // Large enough not to fit in the room left below, yet under 64 KB, so that the save is refused
    // for the disk and not for the size of DAT.
    writeFile("DAT", FunctionFile + std::string(60000, 'f'));
    writeFile("OLD.DAT", "the old function\r\n");
    // Fill the disk, leaving less room than a copy of DAT. needs.
    {
      std::ofstream filler("FILLER", std::ios::binary);
      // Written and flushed block by block, so that the stream fails as soon as the disk is full
      // and the loop ends.
      const std::string block(4096, 'z');
      while (filler.write(block.data(), block.size())) filler.flush();
    }
    // Gives back four blocks of 4096 bytes. A copy of the 60000-odd bytes of DAT can thus begin
    // but not finish, and the snapshots show that no partial file stays behind.
    fs::resize_file("FILLER", fs::file_size("FILLER") - 16384);
    const auto before = snapshot();
    for (const char* name : {"NEW.DAT", "OLD.DAT"}) {
      typeName(name);
      turn([](const platform::Machine& m) { expectSaveFailure(m, "ДИСК ПЕРЕПОЛНЕН"); }, "x");
      save();
      EXPECT_TRUE(allTurnsTaken()) << name;
      EXPECT_EQ(snapshot(), before) << name;
    }
  });
}

TEST_F(FunctionFiles, AReadOnlyDiskSaysSoAndChangesNothing) {
  inOwnFileSystem(directory() / "disk", "size=256k", [&] {
    writeFile("DAT", FunctionFile);
    writeFile("OLD.DAT", "the old function\r\n");
    // The files have to be written before this; afterwards nothing in the directory can change,
    // and the snapshot still reads.
    remountCurrentReadOnly();
    const auto before = snapshot();
    for (const char* name : {"NEW.DAT", "OLD.DAT"}) {
      typeName(name);
      turn([](const platform::Machine& m) { expectSaveFailure(m, "ДИСК ЗАЩИЩЕН ОТ ЗАПИСИ"); }, "x");
      save();
      EXPECT_TRUE(allTurnsTaken()) << name;
      EXPECT_EQ(snapshot(), before) << name;
    }
  });
}

TEST_F(FunctionFiles, TheFileMenuShowsEightNamesAtATimeInItsWindowAndColours) {
  writeFile("DAT", "F1(x)\r\n");
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FN%02d.DAT", i);
    writeFile(name, "F" + std::to_string(i) + "\r\n");
  }
  turn(
      [](const platform::Machine& m) {
        EXPECT_EQ(cells(m, 12, 55, 13), cp866("[ МЕНЮ Файл ]"));
        // Twelve files exist, but the menu has eight rows, 13 to 20, so it opens on FN01 to FN08.
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(cells(m, 12 + k, 56, 8), "FN0" + std::to_string(k) + ".DAT") << k;
        // The line under the names shows the selected entry as stored, all twelve characters with
        // the NUL and three blanks.
        EXPECT_EQ(cells(m, 21, 49, 15), "[ FN01.DAT\0   ]"s);
        EXPECT_EQ(m.attrAt(13, 48), 0x71);
        EXPECT_EQ(m.attrAt(14, 48), COLORATTR(14, 1));
        EXPECT_EQ(m.currentAttribute(), COLORATTR(14, 4));
        EXPECT_EQ(m.borderColour(), 3);
      },
      "<Down> <Down> <Down> <Down> <Down> <Down> <Down> <Down> <Down> <Enter>");
  read();
  EXPECT_TRUE(allTurnsTaken());
  // Nine <Down> keys lead from the first name to the tenth, two past the last one visible at the
  // start, so the menu must have scrolled to reach FN10.DAT and its F10.
  EXPECT_EQ(variables.FunctionText, "F10");
  EXPECT_EQ(readFile("DAT"), "F10\r\n");
  EXPECT_EQ(menu.MenuTitle, cp866("[ МЕНЮ Файл ]"));
  EXPECT_EQ(menu.MenuCount, 8);
}

TEST_F(FunctionFiles, EscInTheFileMenuLoadsNothingEvenWithANameLeftFromBefore) {
  writeFile("DAT", "F1(x)\r\n");
  writeFile("ONE.DAT", "F2(x)\r\n");
  // A name left by an earlier action. If Esc did not clear it, ONE.DAT would be loaded although
  // nothing was chosen.
  variables.FileName = "ONE.DAT";
  variables.FunctionText = "F1(x)";
  keys("<Esc>");
  read();
  EXPECT_EQ(variables.FileName, "");
  EXPECT_EQ(variables.MenuChoice, 0);
  EXPECT_EQ(variables.FunctionText, "F1(x)");
  EXPECT_EQ(readFile("DAT"), "F1(x)\r\n");
  EXPECT_EQ(windows.depth(), 0);
}

TEST_F(FunctionFiles, ALongLowerCaseFileIsReadThroughItsAlias) {
  writeFile("DAT", "F1(x)\r\n");
  writeFile("my stability function.dat", "H1(x)-1\r\nnotes\r\n");
  // The alias drops the blanks, keeps six letters and adds ~1, which fills the entry's twelve
  // characters exactly.
  turn([](const platform::Machine& m) { EXPECT_EQ(cells(m, 13, 56, 12), "MYSTAB~1.DAT"); }, "<Enter>");
  read();
  // Only the first line becomes the function, while the copy in DAT keeps the notes after it.
  EXPECT_EQ(variables.FunctionText, "H1(x)-1");
  EXPECT_EQ(readFile("DAT"), "H1(x)-1\r\nnotes\r\n");
}

TEST_F(FunctionFiles, AChosenFileThatIsEmptyOrGoneIsReportedAndNothingIsLoaded) {
  struct Case {
    const char* name;
    // A 0x1a byte at the very start counts as the end of the file, so EOF.DAT is reported as empty
    // although more bytes follow.
    std::string bytes;
    bool removeBeforeEnter;
    const char* reason;
  } cases[] = {
      {"EMPTY.DAT", "", false, "ФАЙЛ ПУСТ"},
      {"EOF.DAT",
       "\x1a"
       "after the end\r\n",
       false, "ФАЙЛ ПУСТ"},
      {"GONE.DAT", "F3(x)\r\n", true, "ФАЙЛ НЕ НАЙДЕН"},
  };
  for (const Case& c : cases) {
    writeFile("DAT", "F1(x)\r\n");
    writeFile(c.name, c.bytes);
    variables.FunctionText = "F1(x)";
    const std::string name = c.name;
    turn(
        [&](const platform::Machine&) {
          // Runs when the menu is already waiting for a key, so the file was there for the scan
          // and is gone by the time Enter chooses it.
          if (c.removeBeforeEnter) fs::remove(name);
        },
        "<Enter>");
    turn(
        [&](const platform::Machine& m) {
          EXPECT_EQ(cells(m, 10, 28, 24), cp866("[ ФУНКЦИЯ НЕ ЗАГРУЖЕНА ]")) << name;
          const std::string fileLine = cp866("ФАЙЛ ") + name;
          EXPECT_NE(cells(m, 11, 12, 58).find(fileLine), std::string::npos) << name;
          EXPECT_NE(cells(m, 12, 12, 58).find(cp866(c.reason)), std::string::npos) << name;
          EXPECT_EQ(m.attrAt(11, 12), COLORATTR(15, 4));
        },
        "x");
    const auto before = snapshot();
    read();
    EXPECT_TRUE(allTurnsTaken()) << name;
    EXPECT_EQ(variables.FunctionText, "F1(x)") << name;
    EXPECT_EQ(readFile("DAT"), "F1(x)\r\n") << name;
    // The snapshot was taken before the read and still holds GONE.DAT, so for that case the two
    // would differ by the removal itself.
    if (!c.removeBeforeEnter) {
      EXPECT_EQ(snapshot(), before) << name;
    }
    EXPECT_EQ(windows.depth(), 0) << name;
    // Enter takes the first name, so a file left over from this case would be chosen again in
    // place of the next one.
    fs::remove(name);
  }
}

// How often a file is opened while `action` runs, as inotify sees it (its
// closes are watched too: inotify would merge two opens in a row into one).
int opensOf(const std::string& name, const std::function<void()>& action) {
  // Non-blocking, so that the read loop below ends with -1 once the queued events are used up
  // instead of waiting for more.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, name.c_str(), IN_OPEN | IN_CLOSE), 0);
  action();
  int opens = 0;
  // Aligned for inotify_event because the events are read in place through a cast pointer.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & IN_OPEN) ++opens;
      // Events vary in length: the header is followed by len bytes of name, and both have to be
      // skipped to reach the next one.
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  return opens;
}

// The chosen file is opened once: its first line and the copy come from the
// same bytes, so what was checked (its size, its line) is what is copied.
TEST_F(FunctionFiles, TheChosenFileIsOpenedOnceForItsLineAndItsCopy) {
  writeFile("DAT", "F1(x)\r\n");
  writeFile("ONE.DAT", FunctionFile);
  keys("<Enter>");
  EXPECT_EQ(opensOf("ONE.DAT", [&] { read(); }), 1);
  EXPECT_EQ(variables.FunctionText, "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36");
  EXPECT_EQ(readFile("DAT"), FunctionFile);
}

// A copy is readable by no one its source is not: the read's DAT. and the
// save's copy take no permission bit their source lacks.
TEST_F(FunctionFiles, ACopyHasNoWiderPermissionsThanItsSource) {
  ::umask(022);
  // With the umask of 022 a plainly created file would get 0644. The source has 0600, so a copy
  // made with default permissions fails the check below.
  writeFile("PRIVATE.DAT", FunctionFile);
  ::chmod("PRIVATE.DAT", 0600);
  keys("<Enter>");
  read();
  ASSERT_EQ(readFile("DAT"), FunctionFile);
  EXPECT_EQ(fs::status("DAT").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  ::chmod("DAT", 0640);
  typeName("COPY.DAT");
  save();
  ASSERT_EQ(readFile("COPY.DAT"), FunctionFile);
  // Exactly the 0640 of DAT: the group may read, and others do not gain the read bit that the
  // umask would have allowed.
  EXPECT_EQ(fs::status("COPY.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The save copies DAT. within the same bound as the read and item 6: a DAT.
// of gigabytes (a sparse one takes no room on disk) is not a function file,
// and nothing is written.
TEST_F(FunctionFiles, ASaveOfAWorkingFileLargerThan64KBSaysSoAndWritesNothing) {
  writeFile("DAT", "F1(x)\r\n");
  // Extends the file to 2 GB, or 2147483648 bytes, behind a valid first line, so its size is the
  // only ground for refusing it. The LL keeps the shift out of 32-bit int, where it would
  // overflow.
  ASSERT_EQ(::truncate("DAT", 2LL << 30), 0);
  typeName("BIG.DAT");
  turn([](const platform::Machine& m) { expectSaveFailure(m, "ФАЙЛ DAT. БОЛЬШЕ 64 КБ - ЭТО НЕ ФАЙЛ ФУНКЦИИ"); }, "x");
  save();
  EXPECT_TRUE(allTurnsTaken());
  EXPECT_FALSE(fs::exists("BIG.DAT"));
  EXPECT_EQ(fs::file_size("DAT"), 2ULL << 30);
}

TEST_F(FunctionFiles, AWorkingFileThatCannotBeReplacedKeepsTheOldFunction) {
  // The lower-case spelling still answers to the DOS name DAT, so the read finds this directory
  // where it wants to put its copy.
  fs::create_directory("dat");  // DAT. is a directory: nothing can be copied onto it
  writeFile("ONE.DAT", "F2(x)\r\n");
  variables.FunctionText = "F1(x)";
  keys("<Enter>");
  turn(
      [](const platform::Machine& m) {
        EXPECT_NE(cells(m, 12, 12, 58).find(cp866("НЕ УДАЕТСЯ ЗАПИСАТЬ РАБОЧИЙ ФАЙЛ DAT.")), std::string::npos);
      },
      "x");
  read();
  EXPECT_TRUE(allTurnsTaken());
  // FunctionText must change only together with DAT: had the new line been taken although the copy
  // failed, the variable and the working file would disagree.
  EXPECT_EQ(variables.FunctionText, "F1(x)");
  EXPECT_TRUE(fs::is_directory("dat"));
  EXPECT_EQ(windows.depth(), 0);
}

}  // namespace
}  // namespace stabcrit::files
