// The link rules of a file written through a replacement: the program's own
// files replace a link standing under their name, a user's save follows one
// only to a file of the link's own directory (or below it).
#include "platform/dos/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "support/in_temp_directory.h"

namespace stabcrit::platform {
namespace {

namespace fs = std::filesystem;

class ReplacementTargets : public testing::InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    fs::create_directories("work/sub");
    fs::create_directories("outside");
    writeFile("work/REAL.DAT", "real");
    writeFile("work/sub/DEEP.DAT", "deep");
    writeFile("outside/target.txt", "precious");
  }
};

// Where a write of `name` in work/ goes under the rule, as a path; nullopt
// when it is refused.
std::optional<fs::path> resolved(const std::string& name, LinkRule rule) {
  const DirectoryHandle work = DirectoryHandle::open("work");
  const auto target = writeTargetBeneath(work.fd(), "work", name, rule);
  if (!target) return std::nullopt;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(target->directory.fd())) / target->name;
}

TEST_F(ReplacementTargets, ASaveFollowsALinkOnlyToAFileOfItsOwnDirectory) {
  struct Case {
    const char* name;
    const char* pointsTo;                 // nullptr: not a link
    std::optional<std::string> followed;  // where a save goes, relative to work/; nullopt: refused
  };
  const std::vector<Case> cases = {
      {"PLAIN.DAT", nullptr, "PLAIN.DAT"},
      {"IN.DAT", "REAL.DAT", "REAL.DAT"},
      {"DEEPER.DAT", "sub/DEEP.DAT", "sub/DEEP.DAT"},
      {"NEW.DAT", "not-yet.dat", "not-yet.dat"},
      {"CHAIN.DAT", "IN.DAT", "REAL.DAT"},
      {"ABSIN.DAT", nullptr, "REAL.DAT"},  // made below: an absolute link into the directory
      {"SUBLINK.DAT", "subl/DEEP.DAT", "sub/DEEP.DAT"},
      {"OUT.DAT", "../outside/target.txt", std::nullopt},
      {"ABS.DAT", nullptr, std::nullopt},  // made below: an absolute link out
      {"BACK.DAT", "sub/../../outside/target.txt", std::nullopt},
      {"GONE.DAT", "../outside/created.txt", std::nullopt},
      {"OUTDIR.DAT", "outl/target.txt", std::nullopt},
      {"DIR.DAT", ".", std::nullopt},
      {"LOOP.DAT", "LOOP.DAT", std::nullopt},
  };
  fs::create_symlink(directory() / "outside" / "target.txt", "work/ABS.DAT");
  fs::create_symlink(fs::canonical("work") / "REAL.DAT", "work/ABSIN.DAT");
  fs::create_symlink("sub", "work/subl");
  fs::create_symlink("../outside", "work/outl");
  for (const Case& c : cases)
    if (c.pointsTo) fs::create_symlink(c.pointsTo, fs::path("work") / c.name);
  const fs::path work = fs::canonical("work");
  for (const Case& c : cases) {
    const auto target = resolved(c.name, LinkRule::FollowWithinDirectory);
    if (!c.followed) {
      EXPECT_FALSE(target) << c.name << " -> " << target->string();
      EXPECT_TRUE(linkLeavesDirectory(fs::path("work") / c.name)) << c.name;
      continue;
    }
    ASSERT_TRUE(target) << c.name << ": " << std::strerror(errno);
    EXPECT_EQ(*target, work / *c.followed) << c.name;
    EXPECT_FALSE(linkLeavesDirectory(fs::path("work") / c.name)) << c.name;
    EXPECT_EQ(resolved(c.name, LinkRule::ReplaceLink), work / c.name);
  }
}

TEST_F(ReplacementTargets, AReplacementOverALinkReplacesTheLinkAndNothingElse) {
  ::umask(022);
  fs::create_symlink(directory() / "outside" / "target.txt", "work/work1.bas");
  ::chmod("outside/target.txt", 0600);
  ReplacementFile file("work/work1.bas");
  file.write("1 Xmin= 0\r\n");
  file.commit();
  EXPECT_FALSE(fs::is_symlink("work/work1.bas"));
  EXPECT_EQ(fileBytes("work/work1.bas"), "1 Xmin= 0\r\n");
  EXPECT_EQ(fileBytes("outside/target.txt"), "precious");
  struct stat st {};
  ASSERT_EQ(::stat("work/work1.bas", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "an ordinary new file's permissions, not those of what the link pointed to";
}

}  // namespace
}  // namespace stabcrit::platform
