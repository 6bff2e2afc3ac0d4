/*
 * Runs the DOS file services against real files in a temporary directory and checks both sides:
 * what the services return or raise, and what bytes, links and names the host then holds. Numbered
 * files go through open, read or write, and close, and written text reaches its final name at the
 * close. Whole-file copies pair a bounded read with a replacement that reports failure through a
 * reason string instead of a BasicError. The directory listing is tested as formatted strings and
 * as rows on a headless machine. Later cases cover pipes, devices, huge files and symbolic links.
 */
#include "platform/dos/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <fstream>
#include <iterator>

#include "platform/basic/basic_error.h"
#include "platform/dos/dos_names.h"
#include "support/device_node.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"

namespace stabcrit::platform {
namespace {

namespace fs = std::filesystem;

// Larger than any file of these cases: copies take them whole.
constexpr std::uint64_t Bound = 1 << 20;

// Each case works in a fresh temporary directory made the current one, as the
// DOS current directory is the host's.
class DosFilesTest : public testing::InTempDirectory {
 protected:
  // Both helpers go to the host directly and take host names, so a test can prepare and inspect
  // files without the DOS name lookup it is testing.
  static void put(const std::string& name, const std::string& bytes) { writeFile(name, bytes); }
  static std::string get(const std::string& name) { return fileBytes(name); }
  template <typename F>
  static int errorOf(F&& f) {
    // Gives the number of the BasicError raised, or 0 if the call returns normally. Exceptions of
    // other types pass through and fail the test.
    try {
      f();
    } catch (const BasicError& e) {
      return e.number();
    }
    return 0;
  }

  DosFiles files;
};

std::string printable(const std::string& bytes) {
  std::string out;
  // Read as unsigned char so that CP866 letters, which lie above 127, are not negative and caught
  // by the test for control characters.
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 32) out += "\\x" + std::to_string(c);
    else out += static_cast<char>(c);
  }
  return out;
}

TEST_F(DosFilesTest, WrittenLinesEndInCrLfAndReadBackTheSame) {
  // The blank line and the outer blanks check that nothing is trimmed or dropped; the Cyrillic
  // text is already CP866, the form in which the file holds it.
  std::vector<std::string> lines{"1 Xmin= 0", "", utf8ToCp866("F2(x)*(H2(x)/18) функция"), "  blanks kept  "};
  files.openOutput("work1.bas", 1);
  for (const std::string& line : lines) files.writeLine(1, line);
  files.close(1);
  EXPECT_EQ(get("work1.bas"), "1 Xmin= 0\r\n\r\n" + lines[2] + "\r\n  blanks kept  \r\n");

  // The same file under an upper-case name: the lookup finds work1.bas on a host that tells the
  // cases apart.
  files.openInput("WORK1.BAS", 1);
  for (const std::string& line : lines) EXPECT_EQ(files.readLine(1), line);
  EXPECT_TRUE(files.endOfFile(1));
  files.close(1);
}

TEST_F(DosFilesTest, LinesAreReadUpToCrAndTheEndOfTheFile) {
  // CR ends a line and takes an LF that follows, while a lone LF is text. A line also stops at 255
  // characters, so 300 are read as 255 and then 45.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // the last line without CR LF
      {"a\rb\r", {"a", "b"}},
      {"a\nb\r\n", {"a\nb"}},  // a lone LF is part of the line
      {"", {}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\x1a"
       "rest",
       {"a"}},  // character 26 ends the text
      {std::string(300, 'x') + "\r\n", {std::string(255, 'x'), std::string(45, 'x')}},
  };
  for (const Case& c : cases) {
    put("DAT", c.bytes);
    files.openInput("DAT.", 1);
    // endOfFile has to turn true right after the last line, with or without its CR LF, or this
    // loop would add an extra line or raise an error.
    std::vector<std::string> got;
    while (!files.endOfFile(1)) got.push_back(files.readLine(1));
    EXPECT_EQ(got, c.lines) << printable(c.bytes);
    // Reading on raises the error rather than giving an empty line; for the case with character
    // 26, the text behind it stays out of reach.
    EXPECT_EQ(errorOf([&] { files.readLine(1); }), error::InputPastEnd) << printable(c.bytes);
    // Frees number 1 for the next case, which opens its file under the same number.
    files.close(1);
  }
}

TEST_F(DosFilesTest, NumbersAreReadByTheResultFileRule) {
  // An item ends at a comma, a blank, a line end or the end of the text. In "1\r\n\r\n2" the first
  // CR takes its LF, and the second CR then ends an empty item, which reads as 0. In "1\n\n2" the
  // first LF takes the second, so no empty item arises. A value too large for single precision,
  // such as 1e39, becomes FLT_MAX.
  struct Case {
    std::string bytes;
    std::vector<float> numbers;
  } cases[] = {
      {"1\r\n2\r\n3\r\n", {1, 2, 3}},
      {" 1.5 \r\n-2\r\n", {1.5f, -2}},
      {"1,2 3\r\n", {1, 2, 3}},
      {"1\r\n\r\n2\r\n", {1, 0, 2}},  // a blank line reads as 0
      {"1\n\n2\n", {1, 2}},           // an LF takes the CRs and LFs after it
      {"1\r\n\n\n2", {1, 2}},         // a CR takes the LFs after it
      {"1.5E+3\r\n-2.5D-1\r\n .5\r\n", {1500, -0.25f, 0.5f}},
      {"1E10\r\n", {1e10f}},
      {"12abc\r\n1e\r\n", {12, 1}},  // the leading numeric part
      {"1 \t,2\r\n", {1, 2}},        // blanks and tabs, then the comma
      {"7", {7}},
      {"1\r\n\x1a"
       "9\r\n",
       {1}},
      {"1e39\r\n", {FLT_MAX}},
      {"", {}},
  };
  for (const Case& c : cases) {
    put("data", c.bytes);
    files.openInput("data.", 1);
    std::vector<float> got;
    while (!files.endOfFile(1)) got.push_back(files.readNumber(1));
    EXPECT_EQ(got, c.numbers) << printable(c.bytes);
    EXPECT_EQ(errorOf([&] { files.readNumber(1); }), error::InputPastEnd) << printable(c.bytes);
    files.close(1);
  }
}

TEST_F(DosFilesTest, AnItemLongerThan255CharactersIsTakenInParts) {
  // The first read stops at 255 characters, so the final "2" is left over and comes back as a
  // number of its own.
  put("data", std::string(255, '1') + "2\r\n");
  files.openInput("DATA", 1);
  EXPECT_EQ(files.readNumber(1), FLT_MAX);  // 255 ones overflow single precision
  EXPECT_EQ(files.readNumber(1), 2.0f);
  EXPECT_TRUE(files.endOfFile(1));
}

TEST_F(DosFilesTest, ServiceErrorsCarryTheirBasicNumbers) {
  put("in.txt", "x\r\n");
  // These failed opens must leave number 1 unused: the readLine(1) further down expects
  // BadFileNumber, not data or a wrong mode.
  EXPECT_EQ(errorOf([&] { files.openInput("missing.dat", 1); }), error::FileNotFound);
  EXPECT_EQ(errorOf([&] { files.openInput("nodir\\x.dat", 1); }), error::PathNotFound);
  EXPECT_EQ(errorOf([&] { files.openOutput("nodir\\x.dat", 1); }), error::PathNotFound);
  EXPECT_EQ(errorOf([&] { files.openInput("", 1); }), 64);  // bad file name
  EXPECT_EQ(errorOf([&] { files.openOutput("*.dat", 1); }), 64);
  EXPECT_EQ(errorOf([&] { files.openInput("in.txt", 0); }), error::BadFileNumber);
  EXPECT_EQ(errorOf([&] { files.readLine(1); }), error::BadFileNumber);
  EXPECT_EQ(errorOf([&] { files.writeLine(2, "x"); }), error::BadFileNumber);

  // From here number 1 is open, so the error changes from a bad number to a bad mode: output
  // cannot be read, nor input written.
  files.openOutput("out.txt", 1);
  EXPECT_EQ(errorOf([&] { files.readLine(1); }), error::BadFileMode);
  EXPECT_EQ(errorOf([&] { files.readNumber(1); }), error::BadFileMode);
  files.close(1);
  files.openInput("in.txt", 1);
  EXPECT_EQ(errorOf([&] { files.writeLine(1, "x"); }), error::BadFileMode);
  // After closeAll the number is unknown again, and the same call gives BadFileNumber instead of
  // BadFileMode.
  files.closeAll();
  EXPECT_EQ(errorOf([&] { files.readLine(1); }), error::BadFileNumber);
}

TEST_F(DosFilesTest, DosNamesReachTheSameHostFile) {
  // A trailing dot means an empty extension, so the host file is named DAT without the dot.
  files.openOutput("DAT.", 1);
  files.writeLine(1, "F1(x)");
  files.close(1);
  EXPECT_TRUE(fs::exists("DAT"));
  files.openInput("dat", 1);
  EXPECT_EQ(files.readLine(1), "F1(x)");
  files.close(1);

  put("data", "old\r\n");
  files.openOutput("DATA", 1);  // replaces data, does not make a second file
  files.writeLine(1, "new");
  files.close(1);
  EXPECT_EQ(get("data"), "new\r\n");
  // Holds on a host that tells upper from lower case: the write went to the existing spelling.
  EXPECT_FALSE(fs::exists("DATA"));
}

TEST_F(DosFilesTest, AFileBeingWrittenReplacesTheOldOneOnlyWhenClosed) {
  put("work1.bas", "old\r\n");
  files.openOutput("work1.bas", 1);
  files.writeLine(1, "new");
  // Read while the output is still open: the new line must not show under the final name before
  // the close.
  EXPECT_EQ(get("work1.bas"), "old\r\n");
  files.close(1);
  EXPECT_EQ(get("work1.bas"), "new\r\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"work1.bas"});  // no temporary file stays behind
}

// A file read whole and written as another, as the save and the read of a
// function file copy one: the bytes as they are.
TEST_F(DosFilesTest, AFileReadWholeIsWrittenAsTheBytesAreAsTheyAre) {
  // The length is given because the text holds zero bytes, at which a plain literal would be cut:
  // 7 bytes up to the line end, then 9 more, ending in a zero. Character 26 in the middle must not
  // end the copy, as it would end a text read.
  const std::string bytes("F2(x)\r\n\x1a\0\xff tail\0", 16);
  put("FUNC.DAT", bytes);
  put("DAT", "old");
  const DosFiles::WholeFile source = files.readWholeFile("func.dat", Bound);
  // Stops the test here, because after a refusal there would be no content to compare.
  ASSERT_EQ(source.refusal, DosFiles::ReadRefusal::None);
  std::string why;
  EXPECT_TRUE(files.replaceFile("DAT.", source.bytes, LinkRule::ReplaceLink, source.permissions, &why)) << why;
  EXPECT_EQ(get("DAT"), bytes);
}

// A source that cannot be read whole says why; a destination that cannot be
// written fails with a reason and leaves what stood there.
TEST_F(DosFilesTest, AFailedReadOrWriteLeavesTheDestinationAsItWas) {
  put("DAT", "keep me");
  fs::create_directory("folder.dat");
  EXPECT_EQ(files.readWholeFile("missing.dat", Bound).refusal, DosFiles::ReadRefusal::Missing);
  EXPECT_EQ(files.readWholeFile("folder.dat", Bound).refusal, DosFiles::ReadRefusal::Directory);
  // The first destination lies in a directory that does not exist, and the second is itself a
  // directory.
  for (const char* destination : {"nodir\\x.dat", "folder.dat"}) {
    std::string why;
    EXPECT_FALSE(files.replaceFile(destination, "new", LinkRule::ReplaceLink, 07777, &why)) << destination;
    EXPECT_FALSE(why.empty()) << destination;
    EXPECT_EQ(get("DAT"), "keep me") << destination;
  }
}

TEST(DirectoryListingFormat, EntriesAreEighteenColumnsWide) {
  // Eight columns for the name, a dot and three for the extension, then six that are blank or hold
  // "<DIR> ", which makes 18. A name without an extension has blanks in place of the dot.
  struct Case {
    const char* name;
    bool directory;
    const char* entry;
  } cases[] = {
      {"DATA.DAT", false, "DATA    .DAT      "},     {"DAT", false, "DAT               "},
      {"SUB", true, "SUB         <DIR> "},           {"ABCDEFGH.X", false, "ABCDEFGH.X        "},
      {"LONGNA~1.DAT", false, "LONGNA~1.DAT      "},
  };
  for (const Case& c : cases) {
    DosEntry e;
    e.dosName = c.name;
    e.isDirectory = c.directory;
    EXPECT_EQ(directoryListingEntry(e), c.entry) << c.name;
  }
}

TEST(DirectoryListingFormat, FourEntriesFitOnARow) {
  std::vector<DosEntry> entries(9);
  // Names run from A.DAT to I.DAT, so a letter tells which entry landed where.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].dosName = std::string(1, char('A' + i)) + ".DAT";
  std::vector<std::string> rows = directoryListingRows(entries);
  // Four entries of 18 columns take 72 of the screen's 80, and a fifth would need 90. Nine entries
  // therefore give rows of 4, 4 and 1. The check is fatal because the next lines index the rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].size(), 72u);
  // Offset 54 is 3 * 18, the start of the fourth entry.
  EXPECT_EQ(rows[0].substr(54, 18), "D       .DAT      ");
  EXPECT_EQ(rows[1].substr(0, 5), "E    ");
  EXPECT_EQ(rows[2], "I       .DAT      ");
  EXPECT_EQ(freeBytesLine(123456), " 123456 Bytes free");
}

TEST_F(DosFilesTest, TheListingPrintsMatchingEntriesAndTheFreeBytes) {
  // The host order and letter case are mixed on purpose, as the listing is expected sorted and in
  // upper case. x.bas does not match and .hid.dat is left out, but longname.data matches through
  // its short name LONGNA~1.DAT.
  for (const char* name : {"e.dat", "A.DAT", "b.dat", "C.DAT", "d.dat", "x.bas", ".hid.dat", "longname.data"})
    put(name, "x");
  fs::create_directory("SUB.DAT");
  testing::HeadlessMachine headless;
  Machine& m = *headless.machine;

  m.listDirectory("*.DAT");

  EXPECT_EQ(headless.rowText(1), std::string(80, ' '));
  EXPECT_EQ(headless.rowText(2, 1, 18), "A       .DAT      ");
  EXPECT_EQ(headless.rowText(2, 19, 18), "B       .DAT      ");
  EXPECT_EQ(headless.rowText(2, 37, 18), "C       .DAT      ");
  EXPECT_EQ(headless.rowText(2, 55, 18), "D       .DAT      ");
  // Four entries end at column 72, which leaves the last eight columns blank.
  EXPECT_EQ(headless.rowText(2, 73, 8), std::string(8, ' '));
  EXPECT_EQ(headless.rowText(3, 1, 36), "E       .DAT      LONGNA~1.DAT      ");
  EXPECT_EQ(headless.rowText(3, 37, 18), "SUB     .DAT<DIR> ");
  // The amount depends on the host's disk, so the form alone is checked: a blank, at least one
  // digit, then the fixed words.
  std::string free = headless.rowText(4);
  ASSERT_EQ(free[0], ' ');
  // The search starts behind the leading blank; a result of 1 would mean that no digit follows it.
  std::size_t digits = free.find_first_not_of("0123456789", 1);
  EXPECT_GT(digits, 1u);
  EXPECT_EQ(free.substr(digits, 11), " Bytes free");
  EXPECT_EQ(m.cursor().row, 5);
  EXPECT_EQ(m.cursor().column, 1);
}

TEST_F(DosFilesTest, AListingWithoutMatchPrintsOnlyALineEndAndFailsWith53) {
  put("x.bas", "x");
  testing::HeadlessMachine headless;
  Machine& m = *headless.machine;
  m.locate(3, 5);
  // The cursor starts at row 3, column 5, and the checks below find it at the start of row 4: the
  // line end is printed even though the call fails.
  EXPECT_EQ(errorOf([&] { m.listDirectory("*.DAT"); }), error::FileNotFound);
  EXPECT_EQ(m.cursor().row, 4);
  EXPECT_EQ(m.cursor().column, 1);
  EXPECT_EQ(headless.rowText(4), std::string(80, ' '));
}

TEST_F(DosFilesTest, ChangeDirectoryTakesDosPathsWithDriveAndBackslashes) {
  fs::create_directories("Work/Dir");
  // Taken in canonical form because current_path() reports a path with its links resolved, and the
  // temporary directory may be reached through one.
  fs::path target = fs::canonical("Work/Dir");
  std::string dosPath = "C:\\" + dosDirectoryOf(target);
  // Lower case finds Work/Dir, and backslashes separate the parts.
  files.changeDirectory("work\\dir");
  EXPECT_EQ(fs::current_path(), target);
  files.changeDirectory("..\\..");
  EXPECT_EQ(fs::current_path(), directory());
  files.changeDirectory(dosPath);
  EXPECT_EQ(fs::current_path(), target);
  EXPECT_EQ(errorOf([&] { files.changeDirectory("C:\\no\\such\\place"); }), error::PathNotFound);
  // After both refusals the current directory must still be the target, which the next line
  // checks.
  EXPECT_EQ(errorOf([&] { files.changeDirectory("A:\\"); }), error::PathNotFound);
  EXPECT_EQ(fs::current_path(), target);
  files.changeDirectory("..   ");  // trailing blanks are padding
  EXPECT_EQ(fs::current_path(), target.parent_path());
  // Once the padding is gone nothing is left, and that is an error rather than a way to stay where
  // one is.
  EXPECT_EQ(errorOf([&] { files.changeDirectory("   "); }), error::PathNotFound) << "blanks name no directory";
  EXPECT_EQ(fs::current_path(), target.parent_path());
}

// --- what an archive may leave in the directory ----------------------------------

// Ends the test process if a file service waits longer than any of them may,
// so a service that blocks on a FIFO fails its test instead of hanging it.
class WaitLimit {
 public:
  // The default action of SIGALRM ends the process, so a blocked system call cannot hold the test
  // run for more than 20 s.
  WaitLimit() { ::alarm(20); }
  // Cancels the alarm, or it would go off during a later test of the same process.
  ~WaitLimit() { ::alarm(0); }
};

TEST_F(DosFilesTest, WhatIsNotARegularFileIsRefusedWithError75WithoutWaiting) {
  WaitLimit limit;
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0644), 0);
  // Lives to the end of the test, so the links below keep pointing at existing devices.
  const testing::TempDirectory devices("stabcrit-devices");
  fs::create_symlink(testing::ownCharacterDevice(devices.path(), "/dev/zero"), "ZERO.DAT");
  fs::create_symlink(testing::ownCharacterDevice(devices.path(), "/dev/null"), "NULL.DAT");
  fs::create_symlink("PIPE.DAT", "TOPIPE.DAT");
  put("DAT", "kept\r\n");
  // Opening a FIFO to read normally waits for a writer, and /dev/zero never comes to an end, so
  // the kind has to be settled without a blocking open or a full read. TOPIPE.DAT shows that a
  // link is judged by what it leads to.
  for (const char* name : {"PIPE.DAT", "ZERO.DAT", "NULL.DAT", "TOPIPE.DAT"}) {
    EXPECT_EQ(errorOf([&] { files.openInput(name, 1); }), error::AccessDenied) << name;
    EXPECT_EQ(dosFileKind(name), DosFileKind::NotRegular) << name;
    EXPECT_EQ(files.readWholeFile(name, Bound).refusal, DosFiles::ReadRefusal::NotRegular) << name;
    EXPECT_EQ(get("DAT"), "kept\r\n") << name;
  }
  EXPECT_EQ(dosFileKind("DAT."), DosFileKind::RegularFile);
  EXPECT_EQ(dosFileKind("NONE.DAT"), DosFileKind::Missing);
}

TEST_F(DosFilesTest, AHugeSparseFileGivesItsFirstLineAndItsLengthAndNoMore) {
  put("BIG.DAT", "F1(x)\r\n");
  // 8 GiB, beyond the range of a 32-bit length. The suffix makes the shift a 64-bit one.
  constexpr std::uint64_t Size = 8ULL << 30;
  // Growing a file this way writes no data; the added part reads as zero bytes.
  ASSERT_EQ(::truncate("BIG.DAT", static_cast<off_t>(Size)), 0);
  files.openInput("BIG.DAT", 1);
  EXPECT_EQ(files.length(1), Size);
  EXPECT_EQ(files.readLine(1), "F1(x)");
  // No CR follows in the zero bytes, so the limit of 255 is what ends this line.
  EXPECT_EQ(files.readLine(1), std::string(255, '\0')) << "a line is at most 255 characters";
  files.close(1);
}

TEST_F(DosFilesTest, TheProgramsOwnFilesReplaceALinkAndLeaveWhatItPointsTo) {
  const testing::TempDirectory elsewhere("stabcrit-outside");  // outside the working directory
  const fs::path& outside = elsewhere.path();
  testing::writeBytes(outside / "target.txt", "precious");
  fs::create_symlink(outside / "target.txt", "work1.bas");
  fs::create_symlink(outside, "data");  // a link to a directory is a name like any other
  // Tries both ways of writing: a numbered file here, and replaceFile for the link to a directory
  // below.
  files.openOutput("work1.bas", 1);
  files.writeLine(1, "1 Xmin= 0");
  files.close(1);
  put("A.DAT", "F1(x)\r\n");
  EXPECT_TRUE(files.replaceFile("data.", files.readWholeFile("A.DAT", Bound).bytes, LinkRule::ReplaceLink));
  EXPECT_EQ(get("work1.bas"), "1 Xmin= 0\r\n");
  EXPECT_EQ(get("data"), "F1(x)\r\n");
  EXPECT_FALSE(fs::is_symlink("work1.bas"));
  EXPECT_FALSE(fs::is_symlink("data"));
  EXPECT_EQ(fileBytes((outside / "target.txt").string()), "precious");
  // The one entry is target.txt, so nothing was created through the link to the directory either.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST_F(DosFilesTest, ASaveFollowsALinkWithinTheDirectoryAndRefusesOneOutOfIt) {
  const testing::TempDirectory elsewhere("stabcrit-outside");  // outside the working directory
  const fs::path& outside = elsewhere.path();
  testing::writeBytes(outside / "target.txt", "precious");
  put("DAT", "F1(x)\r\n");
  put("REAL.DAT", "old");
  fs::create_symlink("REAL.DAT", "IN.DAT");
  fs::create_symlink(outside / "target.txt", "OUT.DAT");
  // The target does not exist, so following this link would create a file outside the directory.
  fs::create_symlink(outside / "created.dat", "GONE.DAT");

  const std::string dat = files.readWholeFile("DAT.", Bound).bytes;
  std::string why;
  // The link leads to a name in the same directory, so the bytes go to REAL.DAT and IN.DAT stays a
  // link; ReplaceLink would have put a plain file in its place.
  EXPECT_TRUE(files.replaceFile("IN.DAT", dat, LinkRule::FollowWithinDirectory, 07777, &why)) << why;
  EXPECT_EQ(get("REAL.DAT"), "F1(x)\r\n");
  EXPECT_TRUE(fs::is_symlink("IN.DAT"));
  for (const char* name : {"OUT.DAT", "GONE.DAT"}) {
    // A refusal leaves the link itself in place and names the reason, for the dangling link as
    // well as for the one with a target.
    EXPECT_FALSE(files.replaceFile(name, dat, LinkRule::FollowWithinDirectory, 07777, &why)) << name;
    EXPECT_NE(why.find("a link that leads out of the directory"), std::string::npos) << name << ": " << why;
    EXPECT_TRUE(fs::is_symlink(name)) << name;
  }
  EXPECT_EQ(fileBytes((outside / "target.txt").string()), "precious");
  EXPECT_FALSE(fs::exists(outside / "created.dat"));
}

}  // namespace
}  // namespace stabcrit::platform
