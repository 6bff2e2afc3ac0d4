/*
 * Checks the translation between DOS names and host files in both directions. The DosNames tests
 * work on strings alone: comparison, 8.3 validity, aliases, wildcards and path splitting. The
 * DosNamesOnHost tests apply these rules to real directories, where names are resolved, created,
 * listed and turned into DOS paths. An alias depends on the other names in its directory:
 * validShortName decides which names stand as they are, aliasName builds a numbered candidate, and
 * assignDosNames picks the numbers for a whole directory. DOS names are in code page 866 and host
 * names in UTF-8, so expected values are converted where they hold other than ASCII characters.
 */
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "code_page/code_page.h"
#include "support/own_file_system.h"
#include "support/temp_directory.h"

namespace stabcrit::platform {
namespace {

namespace fs = std::filesystem;

// Source literals are UTF-8, while the functions under test take and return DOS names in code page
// 866. Plain ASCII text is the same in both, so many cases do without this.
std::string cp(const char* utf8) { return utf8ToCp866(utf8); }

// A fresh directory with files touched into it.
struct TempDirectory : stabcrit::testing::TempDirectory {
  // The member path hides the base's function of the same name, hence the qualified call. The base
  // is constructed first, so the directory's path is known when the member is filled.
  TempDirectory() : stabcrit::testing::TempDirectory("dos-names"), path(stabcrit::testing::TempDirectory::path()) {}
  fs::path touch(const std::string& name, const std::string& content = "x") const { return write(name, content); }
  const fs::path path;
};

TEST(DosNames, TrailingDotMeansEmptyExtensionAndCaseDoesNotMatter) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"DAT.", "DAT", true},          {"data.", "DATA", true},          {"dat", "DAT.", true},
      {"work.bas", "WORK.BAS", true}, {"Work1.Bas", "WORK1.BAS", true}, {"DAT", "DAT1", false},
      {"DAT.", "DAT.DAT", false},     {"дд.dat", "ДД.DAT", true},       {"ёж", "ЁЖ", true},
  };
  // An empty extension equals no extension but is no wildcard, so DAT. and DAT.DAT differ. Case
  // folding has to cover the Cyrillic letters too, including ё, which lies apart from the rest of
  // the alphabet in code page 866.
  for (const Case& c : cases) EXPECT_EQ(sameDosName(cp(c.a), cp(c.b)), c.same) << c.a << " vs " << c.b;
}

TEST(DosNames, ValidShortNamesShowInUpperCaseAndOthersHaveNone) {
  struct Case {
    const char* host;
    const char* shortName;  // nullptr: not a valid 8.3 name
  } cases[] = {
      {"DATA.DAT", "DATA.DAT"}, {"data1.dat", "DATA1.DAT"}, {"DAT", "DAT"},         {"abcdefgh.xyz", "ABCDEFGH.XYZ"},
      {"дд.dat", "ДД.DAT"},     {"longname.data", nullptr}, {"abcdefghi", nullptr}, {".hidden", nullptr},
      {"a.b.c", nullptr},       {"DAT.", nullptr},          {"my file", nullptr},   {"a+b", nullptr},
      {"☃.dat", nullptr},       {"\xff.dat", nullptr},      {"", nullptr},
  };
  for (const Case& c : cases) {
    // The names without a short form each break one rule: an extension of four characters, a stem
    // of nine, nothing before the dot, a second dot, a dot at the end, a blank, a plus sign, a
    // character that code page 866 lacks, a byte that is not valid UTF-8, and the empty name.
    auto got = validShortName(c.host);
    // The result is in code page 866, so the expected text is converted, while the host name is
    // passed as UTF-8.
    if (c.shortName) EXPECT_EQ(got, std::optional(cp(c.shortName))) << c.host;
    else EXPECT_EQ(got, std::nullopt) << c.host;
  }
}

TEST(DosNames, AliasesKeepSixNameCharactersAndThreeOfTheLastExtension) {
  struct Case {
    const char* host;
    int n;
    const char* alias;
  } cases[] = {
      {"longname.data", 1, "LONGNA~1.DAT"}, {"my file.txt", 2, "MYFILE~2.TXT"},
      {".bashrc", 1, "BASHRC~1"},           {"a.b.c", 1, "AB~1.C"},
      {"x+y.dat", 1, "X_Y~1.DAT"},          {"☃snow.dat", 1, "_SNOW~1.DAT"},
      {"verylongname", 10, "VERYL~10"},     {"...", 1, "_~1"},
  };
  // Blanks and all dots but the last are dropped, so "my file" gives MYFILE and "a.b.c" gives AB
  // with extension C. A plus sign or a character outside the code page becomes an underscore. The
  // number takes its room from the stem: with 10 only five letters remain, and VERYL~10 is again
  // eight characters. A name with nothing left, such as "...", gets the stem "_".
  for (const Case& c : cases) EXPECT_EQ(aliasName(c.host, c.n), c.alias) << c.host << " " << c.n;
}

TEST(DosNames, AliasesDependOnlyOnTheNamesInTheDirectory) {
  std::vector<std::string> one{"longname2.dat", "DATA", "longname1.dat", "data", "README.md"};
  std::vector<std::string> other{"data", "README.md", "longname1.dat", "DATA", "longname2.dat"};
  // assignDosNames returns its results in the order of its input, so they are keyed by host name
  // here to make two differently ordered inputs comparable.
  auto namesOf = [](const std::vector<std::string>& hosts) {
    std::map<std::string, std::string> byHost;
    std::vector<std::string> dos = assignDosNames(hosts);
    for (std::size_t i = 0; i < hosts.size(); ++i) byHost[hosts[i]] = dos[i];
    return byHost;
  };
  auto names = namesOf(one);
  EXPECT_EQ(names, namesOf(other));
  // longname1 sorts before longname2 and so gets ~1, although it comes later in the first list.
  EXPECT_EQ(names["longname1.dat"], "LONGNA~1.DAT");
  EXPECT_EQ(names["longname2.dat"], "LONGNA~2.DAT");
  EXPECT_EQ(names["DATA"], "DATA");    // first in host-name byte order keeps the name
  EXPECT_EQ(names["data"], "DATA~1");  // the second one folding to it gets an alias
  EXPECT_EQ(names["README.md"], "README.MD");
}

TEST(DosNames, AnAliasSkipsANameThatARealFileAlreadyHas) {
  // Valid short names are claimed before aliases are given out. The long name comes first in the
  // list, yet it must pass over ~1, which the real file holds, and take ~2.
  std::vector<std::string> hosts{"longnamex.dat", "LONGNA~1.DAT"};
  EXPECT_EQ(assignDosNames(hosts), (std::vector<std::string>{"LONGNA~2.DAT", "LONGNA~1.DAT"}));
}

// Two stems that share their first five characters share the aliases with a
// two-digit number: the second stem's names pass over those the first one
// took, and over a real file's name.
TEST(DosNames, AliasesOfStemsSharingAPrefixTakeTheSmallestFreeNumber) {
  // Each stem uses ~1 to ~9 with six letters of its own. From 10 on, both shorten to ABCDE: the
  // first stem takes 10 and 11, the second finds these taken, gets 12, skips 13 because of the
  // real file, and ends with 14.
  std::vector<std::string> hosts{"ABCDE~13.TXT"};
  // Adding 100 keeps the numbers at three digits, so byte order agrees with counting order and the
  // k-th name gets the k-th alias.
  for (int k = 1; k <= 11; ++k) hosts.push_back("abcdefx_" + std::to_string(100 + k) + ".txt");
  for (int k = 1; k <= 11; ++k) hosts.push_back("abcdegx_" + std::to_string(100 + k) + ".txt");
  std::vector<std::string> dos = assignDosNames(hosts);
  std::vector<std::string> expected{"ABCDE~13.TXT"};
  for (int k = 1; k <= 9; ++k) expected.push_back("ABCDEF~" + std::to_string(k) + ".TXT");
  expected.insert(expected.end(), {"ABCDE~10.TXT", "ABCDE~11.TXT"});
  for (int k = 1; k <= 9; ++k) expected.push_back("ABCDEG~" + std::to_string(k) + ".TXT");
  expected.insert(expected.end(), {"ABCDE~12.TXT", "ABCDE~14.TXT"});
  EXPECT_EQ(dos, expected);
}

// The rule the aliases follow, tried name by name: in host-name byte order,
// each name that is no free 8.3 name takes the smallest number whose alias no
// other entry has.
std::vector<std::string> aliasesByTheRule(const std::vector<std::string>& hosts) {
  // Works on a sorted copy, since the numbers must follow byte order while the result has to line
  // up with the caller's order.
  std::vector<std::string> sorted = hosts;
  std::sort(sorted.begin(), sorted.end());
  std::set<std::string> taken;
  std::map<std::string, std::string> byHost;
  std::vector<std::string> needAlias;
  for (const std::string& host : sorted) {
    auto shortName = validShortName(host);
    // The insertion fails when an earlier name has already folded to the same short name, for
    // example "data" after "DATA"; the later one then needs an alias.
    if (shortName && taken.insert(*shortName).second) byHost[host] = *shortName;
    else needAlias.push_back(host);
  }
  // This second pass starts only after every real short name is in the set, so an alias can never
  // take one. Looking up a host creates an empty entry, and the inner loop counts up until that
  // entry is filled.
  for (const std::string& host : needAlias)
    for (int n = 1; byHost[host].empty(); ++n)
      if (taken.insert(aliasName(host, n)).second) byHost[host] = aliasName(host, n);
  std::vector<std::string> dos;
  for (const std::string& host : hosts) dos.push_back(byHost[host]);
  return dos;
}

TEST(DosNames, AliasesOfManyNamesFollowTheRuleWhateverTheirMix) {
  // Stems of every length, shared prefixes, names that fold together, real
  // files with alias-like names, numbers running into three digits.
  std::vector<std::string> hosts;
  // These names run through all alias widths: REPORT~1 to ~9, REPOR~10 to ~99 and REPO~100 onward.
  // The real files REPORT~7.DAT, REPOR~15.DAT and REPO~105.DAT added below leave a gap in each.
  for (int k = 0; k < 130; ++k) hosts.push_back("report_" + std::to_string(k) + ".data");
  // The letters repeat after 26 names, but the number behind them keeps all forty host names
  // different.
  for (int k = 0; k < 40; ++k)
    hosts.push_back("repo" + std::string(1, static_cast<char>('a' + k % 26)) + std::to_string(k) + " long.dat");
  for (int k = 0; k < 30; ++k) hosts.push_back("Re po" + std::to_string(k));
  for (const char* name : {"REPORT~7.DAT", "REPOR~15.DAT", "REPO~105.DAT", "report.dat", "REPORT.DAT", "ab", "a b",
                           "a  b", "+", "_ _", ".", "..x"})
    hosts.push_back(name);
  std::vector<std::string> dos = assignDosNames(hosts);
  std::vector<std::string> byRule = aliasesByTheRule(hosts);
  // The plain name-by-name search serves as the reference, so assignDosNames may find its numbers
  // in another way as long as the outcome is the same.
  for (std::size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(dos[i], byRule[i]) << "host name \"" << hosts[i] << '"';
  EXPECT_EQ(std::set<std::string>(dos.begin(), dos.end()).size(), dos.size()) << "every entry has its own name";
}

TEST(DosNames, WildcardsMatchTheWayDosSearchesDo) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.DAT", "DATA.DAT", true},
      {"*.dat", "X.DAT", true},
      {"*.DAT", "DAT", false},
      {"*.DAT", "DATA.DA", false},
      {"????????.dat", "ABCDEFGH.DAT", true},
      {"????????.dat", "A.DAT", true},
      {"????????.dat", "A.BAS", false},
      {"*.*", "DAT", true},
      {"*.*", "WORK.BAS", true},
      {"DAT", "DAT", true},
      {"DAT", "DATA", false},
      {"D*", "DATA", true},
      {"D*", "DATA.DAT", false},
      {"*.D?T", "X.DOT", true},
      {"AB*.D", "ABC.D", true},
      {"AB*.D", "ABC.DA", false},
      {"LONGNA~1.*", "LONGNA~1.DAT", true},
  };
  // Stem and extension are matched separately. "*.DAT" does not match DAT, where those letters are
  // the stem, and "D*" asks for an empty extension, so it rejects DATA.DAT. "*.*" still accepts a
  // name without a dot, and a question mark accepts a missing character.
  for (const Case& c : cases)
    EXPECT_EQ(dosWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
}

TEST(DosNames, PathsSplitIntoDriveDirectoriesAndName) {
  DosPath p = splitDosPath("C:\\WORK\\sub/DAT.");
  EXPECT_EQ(p.drive, 'C');
  EXPECT_TRUE(p.absolute);
  // Both slashes separate parts, and the parts keep the case in which they were written.
  EXPECT_EQ(p.directories, (std::vector<std::string>{"WORK", "sub"}));
  // Splitting leaves the trailing dot in place; it is dropped only when the name is resolved or
  // created.
  EXPECT_EQ(p.name, "DAT.");

  DosPath relative = splitDosPath("c:work1.bas");
  EXPECT_EQ(relative.drive, 'C');
  // A drive letter without a slash behind it leaves the path relative.
  EXPECT_FALSE(relative.absolute);
  EXPECT_TRUE(relative.directories.empty());
  EXPECT_EQ(relative.name, "work1.bas");

  DosPath directory = splitDosPath("\\");
  EXPECT_TRUE(directory.absolute);
  EXPECT_EQ(directory.name, "");
}

TEST(DosNamesOnHost, ATrailingDotNameOpensTheFileWithoutExtension) {
  TempDirectory dir;
  fs::path dat = dir.touch("DAT");
  fs::path data = dir.touch("data");
  EXPECT_EQ(resolveDosName("DAT.", dir.path), dat);
  EXPECT_EQ(resolveDosName("dat", dir.path), dat);
  EXPECT_EQ(resolveDosName("data.", dir.path), data);
  EXPECT_EQ(resolveDosName("DATA", dir.path), data);
  // An empty extension matches the file DAT, but an extension that is spelled out must really be
  // there.
  EXPECT_EQ(resolveDosName("DAT.DAT", dir.path), std::nullopt);
}

TEST(DosNamesOnHost, TheExactHostNameWinsWhenTwoNamesDifferOnlyInCase) {
  TempDirectory dir;
  fs::path upper = dir.touch("DATA");
  fs::path lower = dir.touch("data");
  // The trailing dot is dropped before the exact comparison, so "data." finds data and not DATA,
  // which owns the DOS name.
  EXPECT_EQ(resolveDosName("data.", dir.path), lower);
  EXPECT_EQ(resolveDosName("DATA", dir.path), upper);
  // No host name is spelled "Data", so the DOS names decide: DATA belongs to the upper-case file,
  // and the other one can be reached as DATA~1.
  EXPECT_EQ(resolveDosName("Data", dir.path), upper);  // the DOS name DATA
  EXPECT_EQ(resolveDosName("data~1", dir.path), lower);
}

TEST(DosNamesOnHost, ANewFileGetsTheNameAsWrittenWithoutTheTrailingDot) {
  TempDirectory dir;
  fs::create_directory(dir.path / "Sub");
  EXPECT_EQ(newFilePath("DAT.", dir.path), dir.path / "DAT");
  EXPECT_EQ(newFilePath("Work1.Bas", dir.path), dir.path / "Work1.Bas");
  EXPECT_EQ(newFilePath(cp("функ.dat"), dir.path), dir.path / "функ.dat");
  // An existing directory is found whatever the case and keeps its host spelling, Sub, while the
  // new file takes its name just as written.
  EXPECT_EQ(newFilePath("sub\\new.dat", dir.path), dir.path / "Sub" / "new.dat");
  // A missing directory gives no path, and neither does a wildcard or an empty name.
  EXPECT_EQ(newFilePath("missing\\new.dat", dir.path), std::nullopt);
  EXPECT_EQ(newFilePath("*.dat", dir.path), std::nullopt);
  EXPECT_EQ(newFilePath("", dir.path), std::nullopt);
}

// DOS pads names with blanks: trailing blanks of a name or of a directory
// part are not part of it, and a name of blanks only names no file.
TEST(DosNamesOnHost, TrailingBlanksArePaddingInEveryPartOfAPath) {
  TempDirectory dir;
  fs::create_directory(dir.path / "SUB");
  const fs::path dat = dir.touch("DAT");
  const fs::path inSub = dir.touch("SUB/DAT");
  // The two results differ where no file exists yet: NEW.DAT cannot be resolved but can be
  // written. They differ the other way for "SUB\" followed by blanks, which resolves to the
  // directory itself but names no file to write.
  struct Case {
    const char* dosName;
    std::optional<fs::path> found;    // resolveDosName
    std::optional<fs::path> written;  // targetFilePath
  } cases[] = {
      {"DAT   ", dat, dat},
      {"SUB   \\DAT", inSub, inSub},
      {"SUB\\DAT  ", inSub, inSub},
      {"NEW.DAT  ", std::nullopt, dir.path / "NEW.DAT"},
      {"SUB  \\NEW.DAT", std::nullopt, dir.path / "SUB" / "NEW.DAT"},
      {"SUB\\   ", dir.path / "SUB", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveDosName(c.dosName, dir.path), c.found) << '"' << c.dosName << '"';
    EXPECT_EQ(targetFilePath(c.dosName, dir.path), c.written) << '"' << c.dosName << '"';
  }
}

TEST(DosNamesOnHost, AWriteGoesToTheExistingFileOfThatName) {
  TempDirectory dir;
  fs::path data = dir.touch("data");
  // Writing DATA must reach the existing lower-case file; a new path here would leave two files
  // that share one DOS name. DAT. has no such file and so yields a new path without the dot.
  EXPECT_EQ(targetFilePath("DATA", dir.path), data);
  EXPECT_EQ(targetFilePath("DAT.", dir.path), dir.path / "DAT");
}

TEST(DosNamesOnHost, ListingShowsUpperCaseShortNamesAndStableAliasesThatOpenTheFile) {
  TempDirectory dir;
  dir.touch("longname.data", "12345");
  dir.touch("b.dat");
  dir.touch(".hidden.dat");
  fs::create_directory(dir.path / "Sub.dat");

  std::vector<DosEntry> entries = listHostDirectory(dir.path);
  std::vector<std::string> names;
  for (const DosEntry& e : entries) names.push_back(e.dosName);
  // The entries come sorted by DOS name, and unlike a search through interrupt 21h the listing has
  // no "." or "..".
  EXPECT_EQ(names, (std::vector<std::string>{"B.DAT", "HIDDEN~1.DAT", "LONGNA~1.DAT", "SUB.DAT"}));

  const DosEntry& alias = entries[2];
  EXPECT_EQ(alias.hostName, "longname.data");
  EXPECT_EQ(alias.size, 5u);
  EXPECT_FALSE(alias.isDirectory);
  EXPECT_FALSE(alias.hidden);
  EXPECT_TRUE(entries[1].hidden);
  EXPECT_TRUE(entries[3].isDirectory);

  // An alias is useful only if it opens the file it was listed for, so the name shown is resolved
  // again, here in lower case.
  EXPECT_EQ(resolveDosName("longna~1.dat", dir.path), dir.path / "longname.data");
  std::vector<DosEntry> again = listHostDirectory(dir.path);
  ASSERT_EQ(again.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(again[i].dosName, entries[i].dosName);
}

// The listing of a directory holding only locked.dat, which cannot be written.
void expectTheLockedFileReadOnly(const fs::path& directory) {
  std::vector<DosEntry> entries = listHostDirectory(directory);
  // A fatal assertion leaves only this helper, which is enough to keep entries[0] from being read
  // in an empty list.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].dosName, "LOCKED.DAT");
  EXPECT_TRUE(entries[0].readOnly);
}

TEST(DosNamesOnHost, AFileWeMayNotWriteIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  TempDirectory dir;
  fs::permissions(dir.touch("locked.dat"), fs::perms::owner_read);
  expectTheLockedFileReadOnly(dir.path);
}

// Root may write a file whatever its permissions, but not on a read-only disk.
TEST(DosNamesOnHost, AFileOnAReadOnlyDiskIsReadOnly) {
  TempDirectory dir;
  stabcrit::testing::inOwnFileSystem(dir.path / "disk", "size=64k", [] {
    // The write must come before the remount, after which the file could no longer be created. The
    // relative name puts it in the current directory, the one listed below.
    stabcrit::testing::writeBytes("locked.dat", "x");
    stabcrit::testing::remountCurrentReadOnly();
    expectTheLockedFileReadOnly(fs::current_path());
  });
}

TEST(DosNamesOnHost, TheDosFormOfADirectoryLeadsBackToItWhateverItsSiblings) {
  TempDirectory dir;
  fs::create_directories(dir.path / "A Long Directory" / "sub");
  // The temporary path may pass through symbolic links, so both sides of the later comparison are
  // made canonical.
  fs::path deep = fs::canonical(dir.path / "A Long Directory" / "sub");
  std::string dos = dosDirectoryOf(deep);
  // The expected ending has 21 characters: two backslashes, 16 for the long name and 3 for "sub".
  // The check also keeps the subtraction below from wrapping.
  ASSERT_GE(dos.size(), 21u);
  EXPECT_EQ(dos.substr(dos.size() - 21), "\\A Long Directory\\sub") << "real names, not aliases";
  // A sibling that would take the alias ~1 must not lead the path elsewhere.
  fs::create_directories(dir.path / "A Long Dir Before");
  // Both directories shorten to ALONGD, and the blank after "Dir" sorts before the "e" of
  // "Directory", so the sibling would now own ALONGD~1. The saved path still leads back because it
  // carries the real names.
  auto back = resolveDosDirectory("C:\\" + dos);
  ASSERT_TRUE(back);
  EXPECT_EQ(fs::canonical(*back), deep);
  // The DOS form leaves out the leading backslash, so nothing remains for the root.
  EXPECT_EQ(dosDirectoryOf("/"), "");
  EXPECT_EQ(resolveDosDirectory("D:\\"), std::nullopt);  // the host has only drive C
}

// Every name a Linux directory may have: the DOS form either carries it as it
// stands or, where a DOS path would lose or misread it, gives the alias, and
// both lead back to that very directory, beside siblings that differ only in
// what a DOS path drops.
TEST(DosNamesOnHost, EveryDirectoryNameLeadsBackToItsDirectory) {
  struct Case {
    std::string host;
    bool carriedAsIs;
  } cases[] = {
      {"Рабочий стол", true},    {"my functions", true}, {" leading blank", true},
      {"it's \"quoted\"", true}, {"a;b,c=d+e", true},    {std::string(200, 'x'), true},
      {"a.b.c", true},           {"dir", true},          {"dir ", false},
      {"dir.", false},           {"trail.. ", false},    {"...", false},
      {"back\\slash", false},    {"日本語", false},      {"bad\xff_utf8", false},
  };
  TempDirectory dir;
  // All directories are made before the first check, so "dir", "dir " and "dir." stand side by
  // side and a resolver that merely dropped the ending would reach the wrong one.
  for (const Case& c : cases) fs::create_directory(dir.path / c.host);
  for (const Case& c : cases) {
    const fs::path host = dir.path / c.host;
    const std::string dos = dosDirectoryOf(host);
    // Only the last part is compared, since the directories above it depend on where the temporary
    // directory lies. A name that itself holds a backslash would be cut in two here if it were not
    // replaced by an alias.
    const std::string last = dos.substr(dos.rfind('\\') + 1);
    EXPECT_EQ(last == utf8ToCp866(c.host), c.carriedAsIs) << c.host << " as " << last;
    // The NUL and ten blanks imitate a fixed-length string field of a program; the path has to end
    // at the NUL.
    auto back = resolveDosDirectory("C:\\" + dos + '\0' + std::string(10, ' '));
    ASSERT_TRUE(back) << c.host;
    EXPECT_EQ(fs::canonical(*back), host) << c.host;
  }
}

TEST(DosNamesOnHost, ADirectoryPathIsReadUpToItsNul) {
  TempDirectory dir;
  fs::create_directory(dir.path / "work");
  std::string saved = "WORK";
  // The NUL is appended as a single character because a literal containing one would be cut off
  // there when converted to a string.
  saved += '\0';
  saved += "      ";
  EXPECT_EQ(resolveDosDirectory(saved, dir.path), dir.path / "work");
}

TEST(DosNamesOnHost, DataFilesAreFoundInTheDirectoryTheEnvironmentNames) {
  TempDirectory dir;
  fs::path bucl = dir.touch("BUCL2.BAS");
  ::setenv("STABCRIT_DATA_DIR", dir.path.c_str(), 1);
  // The lookup goes by DOS name, so the lower-case request finds BUCL2.BAS.
  auto found = findDataFile("bucl2.bas");
  std::vector<fs::path> directories = dataDirectories();
  ::unsetenv("STABCRIT_DATA_DIR");
  // Both results are collected and the variable is unset before anything is asserted, so a failed
  // assertion cannot leave it set for later tests.
  EXPECT_EQ(found, bucl);
  ASSERT_FALSE(directories.empty());
  // The directory from the environment comes first, ahead of the other places.
  EXPECT_EQ(directories.front(), dir.path);
}

// A relative STABCRIT_DATA_DIR ("." above all) would name the working
// directory, where anyone may leave a bucl2.bas: only an absolute one counts.
// Nor is the source tree's data/ among the places: a program built here finds
// bucl2.bas in the build's share/stabcrit, beside its bin/, as an installed
// one does in its own.
TEST(DosNamesOnHost, DataFilesAreNeverTakenFromARelativeDirectoryOrTheSourceTree) {
  TempDirectory dir;
  dir.touch("BUCL2.BAS");
  // With this as the current directory, "." and "./" would lead straight to the BUCL2.BAS just
  // created, so accepting a relative value would show up as a match there.
  const stabcrit::testing::CurrentDirectory here(dir.path);
  for (const char* relative : {".", "./", "data", "../"}) {
    ::setenv("STABCRIT_DATA_DIR", relative, 1);
    const auto found = findDataFile("bucl2.bas");
    const std::vector<fs::path> directories = dataDirectories();
    ::unsetenv("STABCRIT_DATA_DIR");
    // The file must still be found, though in another place: the relative value is passed over and
    // the search goes on.
    ASSERT_TRUE(found) << relative;
    EXPECT_NE(fs::canonical(*found).parent_path(), fs::canonical(dir.path)) << relative;
    for (const fs::path& directory : directories) {
      EXPECT_TRUE(directory.is_absolute()) << relative << ": " << directory;
      // The paths are compared in normalized form, so a spelling with "." or ".." parts cannot
      // hide that a place is the source data directory.
      EXPECT_NE(directory.lexically_normal(), fs::path(STABCRIT_SOURCE_DATA_DIR).lexically_normal()) << relative;
    }
  }
}

}  // namespace
}  // namespace stabcrit::platform
