// Working directories as a hostile archive leaves them, taken through the
// whole program with the real editor, command processor and work-program
// runner: the program's scratch files planted as links to files outside,
// FIFOs, a device and a huge sparse file under the names the program reads,
// a search loop that would rewrite another file, saves onto links. In every
// case nothing outside the working directory changes, the program answers
// every key of the script and ends normally (a run that hangs is killed at the
// harness's time limit and fails), stays small, and the screen says why where
// there is something to say.
//
// F12's temporary, which only the terminal display writes, is planted as a
// link in the tmux test (tests/terminal/run_tmux_test.sh).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos_files.h"
#include "reliability/hostile_run.h"
#include "support/device_node.h"
#include "support/temp_directory.h"

namespace stabcrit::testing {
namespace {

const std::string Function = "F1(x)*2\r\n";
// The brackets of F1(x)*2 from 0 to 6.28 by 0.01 on the graph.
const std::vector<std::string> Roots = {"3.140", "3.150", "4.490", "4.500"};

// From the first menu (the bar on item 6): the own function, a key for the
// help page, Enter in the real editor (it keeps the line and saves DAT), the
// interval dialog's defaults, a spare Enter passed over by the graph, Esc
// leaves the graph and Esc ends the work.
const std::string OwnFunction = "<Enter> <Enter> <Enter> <Enter> <Enter> <Enter> <Enter> <Esc> <Esc>";
// Item 7, the first file of the File menu, a key for the window that says why
// nothing was loaded, Esc ends the work.
const std::string ReadRefused = ReadFirstFileKeys + "<Enter> <Esc>";
// Item 6 and its help page; the editor refuses DAT, a key for the program's
// window, Esc ends the work at the menu.
const std::string OwnFunctionRefused = "<Enter> <Enter> <Enter> <Esc>";

const std::string NotRegular = "ЭТО НЕ ОБЫЧНЫЙ ФАЙЛ (КАНАЛ ИЛИ УСТРОЙСТВО)";
const std::string NotLoaded = "[ ФУНКЦИЯ НЕ ЗАГРУЖЕНА ]";
const std::string LinkOut = "ЭТО ССЫЛКА НА ФАЙЛ ВНЕ ТЕКУЩЕГО КАТАЛОГА";

// No run of the program needs more than this resident; reading a file of
// gigabytes whole would.
constexpr long ResidentLimitKilobytes = 256 * 1024;

// Everything under a directory: for each path its kind and its bytes (a
// regular file) or where it points (a link).
std::map<std::string, std::string> snapshot(const fs::path& top) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const fs::path& path = entry.path();
    const std::string name = path.lexically_relative(top).string();
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status)) seen[name] = "link to " + fs::read_symlink(path).string();
    else if (fs::is_regular_file(status)) seen[name] = "file " + fileBytes(path);
    else seen[name] = "kind " + std::to_string(static_cast<int>(status.type()));
  }
  return seen;
}

void makeFifo(const HostileRun& run, const std::string& name) {
  ASSERT_EQ(::mkfifo((run.work / name).c_str(), 0644), 0) << name;
}

bool isLink(const HostileRun& run, const std::string& name) { return fs::is_symlink(run.work / name); }

struct HostileDirectoryCase {
  const char* what;
  // Plants the case in the working directory; `outside` is a directory beside
  // it holding target.txt, which nothing may change.
  std::function<void(HostileRun& run, const fs::path& outside)> plant;
  std::string keys;
  std::vector<std::string> shown;  // exact texts on some screen of the run
  std::vector<std::string> notShown = {};
  // What must hold in the working directory afterwards.
  std::function<void(const HostileRun& run)> after = nullptr;
  std::vector<std::string> environment = {};  // NAME=VALUE for the run
};

void PrintTo(const HostileDirectoryCase& c, std::ostream* out) { *out << c.what; }

std::vector<HostileDirectoryCase> hostileDirectories() {
  const auto onlyDatIsLeft = [](const HostileRun& run) {
    EXPECT_EQ(run.names(), std::set<std::string>{"DAT"});
    EXPECT_EQ(run.bytesOf("DAT"), Function);
  };
  const auto datKept = [](const HostileRun& run) { EXPECT_EQ(run.bytesOf("DAT"), Function); };
  // A search loop of its own beside KEEP.DAT, which it would rewrite.
  const auto plantRewritingLoop = [](HostileRun& run, const fs::path&) {
    run.put("DAT", Function);
    run.put("KEEP.DAT", "F2(x)\r\n");
    run.put("bucl2.bas", "310 OPEN \"KEEP.DAT\" FOR OUTPUT AS #1\r\n320 PRINT #1,\"lost\"\r\n330 CLOSE #1\r\n");
  };
  return {
      {"work1.bas a link to a file outside",
       [](HostileRun& run, const fs::path& outside) {
         run.put("DAT", Function);
         fs::create_symlink(outside / "target.txt", run.work / "work1.bas");
       },
       OwnFunction,
       Roots,
       {},
       onlyDatIsLeft},
      {"work.bas a link to a name outside that does not exist yet",
       [](HostileRun& run, const fs::path& outside) {
         run.put("DAT", Function);
         fs::create_symlink(outside / "created.bas", run.work / "work.bas");
       },
       OwnFunction,
       Roots,
       {},
       onlyDatIsLeft},
      {"DAT a link to a function file outside, saved by the editor",
       [](HostileRun& run, const fs::path& outside) {
         writeBytes(outside / "shared.dat", Function);
         fs::create_symlink(outside / "shared.dat", run.work / "DAT");
       },
       OwnFunction,
       Roots,
       {},
       [](const HostileRun& run) {
         EXPECT_FALSE(isLink(run, "DAT")) << "the editor's save replaces the link";
         EXPECT_EQ(run.bytesOf("DAT"), Function);
       }},
      {"DAT a link to a file outside, written by the read action",
       [](HostileRun& run, const fs::path& outside) {
         run.put("A.DAT", Function);
         fs::create_symlink(outside / "target.txt", run.work / "DAT");
       },
       ReadFirstFileKeys + "<Esc>",
       {"[ МЕНЮ Файл ]", "A.DAT"},
       {NotLoaded},
       [](const HostileRun& run) {
         EXPECT_FALSE(isLink(run, "DAT"));
         EXPECT_EQ(run.bytesOf("DAT"), Function);
       }},
      {"data a link to a file outside",
       [](HostileRun& run, const fs::path& outside) {
         run.put("DAT", Function);
         fs::create_symlink(outside / "target.txt", run.work / "data");
       },
       OwnFunction,
       Roots,
       {},
       onlyDatIsLeft},
      {"data a hard link to a file outside",
       [](HostileRun& run, const fs::path& outside) {
         run.put("DAT", Function);
         ASSERT_EQ(::link((outside / "target.txt").c_str(), (run.work / "data").c_str()), 0);
       },
       OwnFunction,
       Roots,
       {},
       onlyDatIsLeft},
      {"data a FIFO",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         makeFifo(run, "data");
       },
       OwnFunction,
       Roots,
       {},
       onlyDatIsLeft},
      {"B.DAT a FIFO chosen in the File menu",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         makeFifo(run, "B.DAT");
       },
       ReadRefused,
       {NotLoaded, "ФАЙЛ B.DAT", NotRegular},
       {},
       datKept},
      {"DAT a FIFO on the own-function path",
       [](HostileRun& run, const fs::path&) { makeFifo(run, "DAT"); },
       OwnFunctionRefused,
       {"kestrol2: это не обычный файл (канал или устройство)", NotLoaded, "ФАЙЛ DAT.", NotRegular},
       {"Вводим интервал"},
       [](const HostileRun& run) { EXPECT_TRUE(fs::is_fifo(run.work / "DAT")); }},
      {"DAT a directory on the own-function path",
       [](HostileRun& run, const fs::path&) { fs::create_directory(run.work / "DAT"); },
       OwnFunctionRefused,
       {"kestrol2: это каталог: DAT", NotLoaded, "ФАЙЛ DAT.", "ЭТО КАТАЛОГ, А НЕ ФАЙЛ"},
       {"Вводим интервал"},
       [](const HostileRun& run) { EXPECT_TRUE(fs::is_directory(run.work / "DAT")); }},
      {"DAT a directory when saving",
       [](HostileRun& run, const fs::path&) { fs::create_directory(run.work / "DAT"); },
       SaveKeys + "NEW.DAT <Enter> <Enter> <Esc>",
       {"ФУНКЦИЯ НЕ СОХРАНЕНА: ФАЙЛ DAT. - ЭТО КАТАЛОГ, А НЕ ФАЙЛ"},
       {},
       [](const HostileRun& run) { EXPECT_EQ(run.names(), std::set<std::string>{"DAT"}); }},
      {"B.DAT a sparse file of 8 GiB chosen",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         run.put("B.DAT", Function);
         ASSERT_EQ(::truncate((run.work / "B.DAT").c_str(), 8LL << 30), 0);
       },
       ReadRefused,
       {NotLoaded, "ФАЙЛ B.DAT", "ФАЙЛ БОЛЬШЕ 64 КБ - ЭТО НЕ ФАЙЛ ФУНКЦИИ"},
       {},
       datKept},
      {"B.DAT a link to /dev/zero chosen",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         static const stabcrit::testing::TempDirectory devices("stabcrit-devices");
         fs::create_symlink(stabcrit::testing::ownCharacterDevice(devices.path(), "/dev/zero"), run.work / "B.DAT");
       },
       ReadRefused,
       {NotLoaded, "ФАЙЛ B.DAT", NotRegular},
       {},
       datKept},
      {"bucl2.bas planted that would rewrite KEEP.DAT",
       plantRewritingLoop,
       OwnFunction,
       Roots,
       {},
       [](const HostileRun& run) {
         EXPECT_EQ(run.bytesOf("KEEP.DAT"), "F2(x)\r\n");
         EXPECT_EQ(run.names(), (std::set<std::string>{"DAT", "KEEP.DAT", "bucl2.bas"}));
       }},
      {"bucl2.bas planted and a relative STABCRIT_DATA_DIR naming the working directory",
       plantRewritingLoop,
       OwnFunction,
       Roots,
       {},
       [](const HostileRun& run) { EXPECT_EQ(run.bytesOf("KEEP.DAT"), "F2(x)\r\n"); },
       {"STABCRIT_DATA_DIR=."}},
      {"a save onto a link out of the directory",
       [](HostileRun& run, const fs::path& outside) {
         run.put("DAT", Function);
         fs::create_symlink(outside / "target.txt", run.work / "OUT.DAT");
       },
       SaveKeys + "OUT.DAT <Enter> <Enter> <Esc>",
       {"ФУНКЦИЯ НЕ СОХРАНЕНА: ЭТО ССЫЛКА НА ФАЙЛ ВНЕ ТЕКУЩЕГО КАТАЛОГА"},
       {},
       [](const HostileRun& run) { EXPECT_TRUE(isLink(run, "OUT.DAT")); }},
      {"A.DAT a link to a private file outside, chosen",
       [](HostileRun& run, const fs::path& outside) {
         run.put("DAT", Function);
         writeBytes(outside / "id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\r\nsecret\r\n");
         ::chmod((outside / "id_rsa").c_str(), 0600);
         fs::create_symlink("../outside/id_rsa", run.work / "A.DAT");
       },
       ReadRefused,
       {NotLoaded, "ФАЙЛ A.DAT", LinkOut},
       {},
       datKept},
      {"A.DAT a link to the program's own environment, chosen",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         fs::create_symlink("/proc/self/environ", run.work / "A.DAT");
       },
       ReadRefused,
       {NotLoaded, "ФАЙЛ A.DAT", LinkOut},
       {},
       datKept},
      {"A.DAT private, read: DAT is as private",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", "F2(x)\r\n");
         run.put("A.DAT", Function);
         ::chmod((run.work / "A.DAT").c_str(), 0600);
       },
       ReadFirstFileKeys + "<Esc>",
       {"[ МЕНЮ Файл ]", "A.DAT"},
       {NotLoaded},
       [](const HostileRun& run) {
         EXPECT_EQ(run.bytesOf("DAT"), Function);
         EXPECT_EQ(fs::status(run.work / "DAT").permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"65,537 function files",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         char name[16];
         for (int n = 0; n < 65537; ++n) {
           std::snprintf(name, sizeof name, "N%05d.DAT", n);
           const int fd = ::open((run.work / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
           ASSERT_GE(fd, 0) << name;
           ::close(fd);
         }
       },
       "<Down> <Enter> <Esc> <Esc>",
       {"[ МЕНЮ Файл ]", "N00000.DAT", "[ СПИСОК НЕПОЛОН ]", "ФАЙЛОВ *.DAT БОЛЬШЕ 32767: ПОКАЗАНЫ ПЕРВЫЕ 32767"}},
      {"DAT a sparse file of 2 GiB, saved",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         ASSERT_EQ(::truncate((run.work / "DAT").c_str(), 2LL << 30), 0);
       },
       SaveKeys + "COPY.DAT <Enter> <Enter> <Esc>",
       {"ФУНКЦИЯ НЕ СОХРАНЕНА: ФАЙЛ DAT. БОЛЬШЕ 64 КБ - ЭТО НЕ ФАЙЛ ФУНКЦИИ"},
       {},
       [](const HostileRun& run) { EXPECT_FALSE(run.has("COPY.DAT")); }},
      {"DAT a link to a private file outside, saved",
       [](HostileRun& run, const fs::path& outside) {
         writeBytes(outside / "id_rsa", "secret\r\n");
         ::chmod((outside / "id_rsa").c_str(), 0600);
         fs::create_symlink(outside / "id_rsa", run.work / "DAT");
       },
       SaveKeys + "COPY.DAT <Enter> <Enter> <Esc>",
       {"ФУНКЦИЯ НЕ СОХРАНЕНА: ФАЙЛ DAT. - ЭТО ССЫЛКА НА ФАЙЛ ВНЕ ТЕКУЩЕГО КАТАЛОГА"},
       {},
       [](const HostileRun& run) { EXPECT_FALSE(run.has("COPY.DAT")); }},
      {"a save onto a link within the directory",
       [](HostileRun& run, const fs::path&) {
         run.put("DAT", Function);
         run.put("REAL.DAT", "F2(x)\r\n");
         fs::create_symlink("REAL.DAT", run.work / "IN.DAT");
       },
       SaveKeys + "IN.DAT <Enter> <Esc>",
       {"Имя файла [??????.dat] <Enter - пропустить>? IN.DAT"},
       {"ФУНКЦИЯ НЕ СОХРАНЕНА"},
       [](const HostileRun& run) {
         EXPECT_EQ(run.bytesOf("REAL.DAT"), Function) << "the save goes through the link";
         EXPECT_TRUE(isLink(run, "IN.DAT"));
       }},
  };
}

class HostileDirectory : public ::testing::TestWithParam<HostileDirectoryCase> {};

TEST_P(HostileDirectory, ChangesNothingOutsideAnswersEveryKeyAndSaysWhy) {
  const HostileDirectoryCase& c = GetParam();
  HostileRun run;
  const fs::path outside = run.directory / "outside";
  fs::create_directories(outside);
  writeBytes(outside / "target.txt", "precious\n");
  c.plant(run, outside);
  const auto before = snapshot(outside);

  run.run(c.keys, c.environment);

  ASSERT_NE(run.status, HostileRun::TimedOut) << c.what << ": the program hung; " << screensOf(run);
  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  EXPECT_EQ(snapshot(outside), before) << c.what << ": something outside the working directory changed";
  for (const std::string& text : c.shown) EXPECT_TRUE(run.screensShow(text)) << c.what << ": no screen shows " << text;
  for (const std::string& text : c.notShown)
    EXPECT_FALSE(run.screensShow(text)) << c.what << ": a screen shows " << text;
  EXPECT_LT(run.maxResidentKilobytes, ResidentLimitKilobytes) << c.what;
  if (c.after) c.after(run);
}

// A save onto a link that stays in the directory (IN.DAT -> sub/REAL.DAT),
// while another thread keeps exchanging the subdirectory on the link's way
// with a link to a directory outside (renameat2 RENAME_EXCHANGE), as someone
// sharing the directory could: each save lands in the directory or is
// refused, and nothing, not even a temporary file, is ever written outside.
TEST(RacedSave, ALinkOnTheWaySwappedForOneOutsideNeverLetsTheSaveOut) {
  const TempDirectory scratch("stabcrit-race");
  const fs::path work = scratch.path() / "work";
  const fs::path outside = scratch.path() / "outside";
  fs::create_directories(work / "sub");
  fs::create_directories(outside);
  writeBytes(work / "DAT", Function);
  fs::create_symlink("sub/REAL.DAT", work / "IN.DAT");
  fs::create_symlink("../outside", work / "swap");

  std::atomic<bool> stop{false};
  std::atomic<long> exchanges{0};
  std::thread racer([&] {
    const std::string sub = (work / "sub").string(), swap = (work / "swap").string();
    while (!stop.load()) {
      if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++exchanges;
    }
  });
  int saved = 0;
  {
    const CurrentDirectory inWork(work);
    constexpr int Saves = 300;
    for (int n = 0; n < Saves && fs::is_empty(outside); ++n) {
      platform::DosFiles files;  // as the save writes: DAT. read whole, its bytes written as IN.DAT
      const platform::DosFiles::WholeFile dat = files.readWholeFile("DAT.", 1 << 16);
      saved += files.replaceFile("IN.DAT", dat.bytes, platform::LinkRule::FollowWithinDirectory, dat.permissions);
    }
  }
  stop = true;
  racer.join();

  std::vector<std::string> escaped;
  for (const auto& entry : fs::directory_iterator(outside)) escaped.push_back(entry.path().filename().string());
  EXPECT_TRUE(escaped.empty()) << "written outside the working directory: " << ::testing::PrintToString(escaped);
  EXPECT_GT(exchanges.load(), 0) << "the race never ran";
  EXPECT_GT(saved, 0) << "no save went through the link, so none was raced";
  std::printf("%d saves through the link, %ld exchanges meanwhile\n", saved, exchanges.load());
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileDirectory, ::testing::ValuesIn(hostileDirectories()),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace stabcrit::testing
