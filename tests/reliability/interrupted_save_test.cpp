// A save killed with SIGKILL at any moment leaves the target with exactly its
// old bytes or exactly the new ones: the copy is written beside the target
// and renamed over it. What a killed save leaves behind is a hidden temporary
// file, which the File menu never offers as a function file.
//
// The moments are random (a fixed seed, printed), spread over the whole
// length of a save measured first; whichever moment a kill lands on, the
// check is the same, so the test does not depend on the machine's speed.
// Some kill must land in the middle of a copy (a temporary file is left), or
// the rename was never put to the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/dos/dos_files.h"
#include "platform/dos/replacement_file.h"
#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::string lines(const char* word, int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%s line %d\r\n", word, i);
    text += line;
  }
  return text;
}

const std::string OldBytes = "F2(x)\r\n" + lines("old", 90000);
const std::string NewBytes = "F1(x)*3\r\n" + lines("new", 150000);
// What the program saves is a function file, at most 64 KB: as large as that.
const std::string NewFunctionFile = "F1(x)*3\r\n" + lines("new", 3800);

void writeAtomically(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.parent_path() / "restore.tmp";
  std::ofstream(temporary, std::ios::binary) << bytes;
  fs::rename(temporary, path);
}

// Names in the directory other than the given ones.
std::vector<std::string> othersIn(const fs::path& directory, const std::set<std::string>& known) {
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (!known.count(name)) others.push_back(name);
  }
  return others;
}

// The copy of a save in a child process of its own, in `directory`: DAT.
// read whole, its bytes written onto F.DAT.
pid_t startCopy(const fs::path& directory) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    platform::DosFiles files;
    const platform::DosFiles::WholeFile dat = files.readWholeFile("DAT.", NewBytes.size());
    if (dat.refusal != platform::DosFiles::ReadRefusal::None) _exit(1);
    _exit(files.replaceFile("F.DAT", dat.bytes, platform::LinkRule::FollowWithinDirectory, dat.permissions) ? 0 : 1);
  }
  return child;
}

int waitFor(pid_t child) {
  int raw = 0;
  waitpid(child, &raw, 0);
  return raw;
}

std::chrono::microseconds randomMoment(std::mt19937& random, Clock::duration whole) {
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole * 12 / 10).count();
  return std::chrono::microseconds(std::uniform_int_distribution<long long>(0, std::max<long long>(span, 1))(random));
}

// Returns once a save's temporary file stands in `directory`, or after `limit`.
void waitForATemporary(const fs::path& directory, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (othersIn(directory, {"DAT", "F.DAT"}).empty() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(20));
}

struct Outcomes {
  int old = 0;
  int replaced = 0;
};

class InterruptedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stabcrit-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(directory_, ec);
  }

  // After a kill: the target is old or new, whole; back to old for the next kill.
  void checkAndReset(const fs::path& target, Outcomes& outcomes, int attempt, const std::string& newBytes = NewBytes) {
    const std::string now = fileBytes(target);
    if (now == OldBytes) {
      ++outcomes.old;
    } else if (now == newBytes) {
      ++outcomes.replaced;
      writeAtomically(target, OldBytes);
    } else {
      ADD_FAILURE() << "kill " << attempt << ": the target holds " << now.size() << " bytes, neither the old "
                    << OldBytes.size() << " nor the new " << newBytes.size();
      writeAtomically(target, OldBytes);
    }
  }

  void expectOnlyHiddenTemporaries(const fs::path& directory, const std::set<std::string>& known) {
    for (const std::string& name : othersIn(directory, known))
      EXPECT_TRUE(name.starts_with(".stabcrit-")) << "left behind: " << name;
  }

  fs::path directory_;
};

TEST_F(InterruptedSave, TheCopyOfASaveKilledAtRandomMomentsLeavesTheOldOrTheNewFileWhole) {
  writeAtomically(directory_ / "DAT", NewBytes);
  writeAtomically(directory_ / "F.DAT", OldBytes);
  const auto began = Clock::now();
  const int raw = waitFor(startCopy(directory_));
  const auto whole = Clock::now() - began;
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  ASSERT_EQ(fileBytes(directory_ / "F.DAT"), NewBytes);
  writeAtomically(directory_ / "F.DAT", OldBytes);

  const unsigned seed = 20240611;
  std::mt19937 random(seed);
  Outcomes outcomes;
  std::size_t midway = 0;  // kills that caught the copy between its first byte and the rename
  constexpr int Kills = 80;
  for (int attempt = 0; attempt < Kills; ++attempt) {
    const auto moment = randomMoment(random, whole);
    const std::size_t leftBefore = othersIn(directory_, {"DAT", "F.DAT"}).size();
    const pid_t child = startCopy(directory_);
    std::this_thread::sleep_for(moment);
    kill(child, SIGKILL);
    waitFor(child);
    checkAndReset(directory_ / "F.DAT", outcomes, attempt);
    midway += othersIn(directory_, {"DAT", "F.DAT"}).size() - leftBefore;
  }
  std::printf("seed %u, a copy took %lld us: %d kills left the old file (%zu of them mid-copy), %d the new one\n", seed,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()),
              outcomes.old, midway, outcomes.replaced);
  EXPECT_EQ(fileBytes(directory_ / "DAT"), NewBytes) << "the source of the copy changed";
  expectOnlyHiddenTemporaries(directory_, {"DAT", "F.DAT"});
  EXPECT_GT(midway, 0u) << "no kill caught a copy under way, so none tried the rename";
}

TEST_F(InterruptedSave, TheProgramsSaveKilledAtRandomMomentsLeavesTheOldOrTheNewFileWhole) {
  const std::string keys = SaveKeys + "F.DAT <Enter> <Esc>";
  ASSERT_LE(NewFunctionFile.size(), 64u * 1024);
  HostileRun measured;
  measured.put("DAT", NewFunctionFile);
  measured.put("F.DAT", OldBytes);
  const auto began = Clock::now();
  measured.run(keys);
  const auto whole = Clock::now() - began;
  ASSERT_EQ(measured.status, 0) << screensOf(measured);
  ASSERT_EQ(measured.bytesOf("F.DAT"), NewFunctionFile);

  const unsigned seed = 7;
  std::mt19937 random(seed);
  Outcomes outcomes;
  std::size_t midway = 0;  // kills that caught the save between its first byte and the rename
  // The copy is a small part of a run, so random moments may all miss it: the
  // last kills wait for the save's temporary file to appear instead.
  constexpr int RandomKills = 25;
  constexpr int KillsDuringTheCopy = 5;
  for (int attempt = 0; attempt < RandomKills + KillsDuringTheCopy; ++attempt) {
    HostileRun run;
    run.put("DAT", NewFunctionFile);
    run.put("F.DAT", OldBytes);
    const auto moment = randomMoment(random, whole);
    run.start(keys);
    if (attempt < RandomKills) std::this_thread::sleep_for(moment);
    else waitForATemporary(run.work, whole * 3);
    kill(-run.pid(), SIGKILL);
    run.finish();
    checkAndReset(run.work / "F.DAT", outcomes, attempt, NewFunctionFile);
    EXPECT_EQ(run.bytesOf("DAT"), NewFunctionFile) << "kill " << attempt << ": the working file changed";
    expectOnlyHiddenTemporaries(run.work, {"DAT", "F.DAT"});
    midway += othersIn(run.work, {"DAT", "F.DAT"}).size();
  }
  std::printf("seed %u, a whole run took %lld ms: %d kills left the old file (%zu of them mid-copy), %d the new one\n",
              seed, static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()),
              outcomes.old, midway, outcomes.replaced);
  EXPECT_GT(midway, 0u) << "no kill caught the save under way, so none tried the rename";
}

// Temporaries of saves killed after their last byte, before the rename.
void leaveKilledSaves(const fs::path& directory, int count) {
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      platform::ReplacementFile replacement("F.DAT");
      replacement.write(NewBytes);
      raise(SIGKILL);
    }
    waitFor(child);
  }
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(InterruptedSave, TheFileMenuOffersNoTemporaryLeftByAKilledSave) {
  HostileRun run;
  run.put("F.DAT", OldBytes);
  leaveKilledSaves(run.work, 3);
  ASSERT_EQ(othersIn(run.work, {"F.DAT"}).size(), 3u) << "the killed saves left no temporaries to look at";
  run.run("<Down> <Enter> <Esc> <Esc>");  // item 7, the File menu, Esc, Esc ends the work
  EXPECT_EQ(run.status, 0) << screensOf(run);
  const int chooser = run.firstScreenWith("[ МЕНЮ Файл ]");
  ASSERT_GT(chooser, 0) << screensOf(run);
  const std::string screen = run.dumpText(chooser);
  // F.DAT in its row and in the label under the bar, nothing else.
  EXPECT_EQ(countOf(screen, ".DAT"), 2) << screen;
  EXPECT_EQ(screen.find('~'), std::string::npos) << "an alias of a temporary is listed:\n" << screen;
  EXPECT_EQ(run.bytesOf("F.DAT"), OldBytes);
}

}  // namespace
}  // namespace stabcrit::testing
