// Paths resolved beneath a directory, by openat2 and by the walk that stands
// in for it on kernels without: the same table of paths and links gives the
// same file, or the same refusal, either way.
#include "platform/dos/open_beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/device_node.h"
#include "support/in_temp_directory.h"

namespace stabcrit::platform {
namespace {

namespace fs = std::filesystem;

using Opener = std::function<int(int, const std::string&, int, mode_t)>;

// Runs its tests once per parameter string over one tree: work is the directory that paths must
// stay beneath, and outside is its sibling, holding what must not be reached.
class OpenBeneath : public testing::InTempDirectory, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    // The base goes first because the paths below are relative, so the scratch directory has to be
    // the current one by then.
    InTempDirectory::SetUp();
    fs::create_directories("work/sub/deeper");
    fs::create_directories("outside");
    writeFile("work/A.DAT", "a");
    writeFile("work/sub/B.DAT", "b");
    writeFile("work/sub/deeper/C.DAT", "c");
    writeFile("outside/secret", "s");
    // A link's text is read from the directory that holds the link, not from the current one:
    // "A.DAT" in work/toA means work/A.DAT.
    fs::create_symlink("A.DAT", "work/toA");
    fs::create_symlink("sub/B.DAT", "work/toB");
    fs::create_symlink("toB", "work/chain");
    fs::create_symlink("sub/deeper", "work/deeplink");
    // One step up from work/sub is work itself, so this link stays inside. The next one takes two
    // steps up and leaves.
    fs::create_symlink("../A.DAT", "work/sub/up");
    fs::create_symlink("../../outside/secret", "work/sub/out");
    fs::create_symlink("../outside", "work/outdir");
    // canonical makes the link text absolute. The second such link leads back into work, so the
    // table can tell a refusal for being absolute from one for leading outside.
    fs::create_symlink(fs::canonical("outside/secret"), "work/absolute");
    fs::create_symlink(fs::canonical("work/A.DAT"), "work/absoluteIn");
    fs::create_symlink("loop", "work/loop");
    fs::create_symlink(testing::ownCharacterDevice(fs::absolute("outside"), "/dev/null"), "work/device");
    fs::create_symlink("../../A.DAT", "work/sub/deeper/upup");
  }

  // Only "walk" selects the walk; any other parameter goes to openBeneath.
  Opener opener() const {
    if (std::string(GetParam()) == "walk") return openBeneathByWalk;
    return [](int fd, const std::string& path, int flags, mode_t mode) { return openBeneath(fd, path, flags, mode); };
  }
};

// The inode of a file, to tell which one a descriptor holds.
ino_t inodeOf(const fs::path& path) {
  // Failure gives 0, so a wrong expected path shows up as a mismatch in the comparison.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_P(OpenBeneath, FollowsLinksOnlyWhileTheyStayInTheDirectory) {
  struct Case {
    const char* path;
    std::optional<const char*> file;  // what opens, relative to the scratch directory; nullopt: refused
    int error = 0;                    // errno of a refusal
  };
  const std::vector<Case> cases = {
      {"A.DAT", "work/A.DAT"},
      {"sub/B.DAT", "work/sub/B.DAT"},
      {"sub/../A.DAT", "work/A.DAT"},
      {"./sub/./deeper/C.DAT", "work/sub/deeper/C.DAT"},
      {"toA", "work/A.DAT"},
      {"toB", "work/sub/B.DAT"},
      {"chain", "work/sub/B.DAT"},
      {"deeplink/C.DAT", "work/sub/deeper/C.DAT"},
      {"deeplink/../B.DAT", "work/sub/B.DAT"},  // ".." of the directory the link leads to, as the kernel has it
      {"sub/up", "work/A.DAT"},
      {"sub/deeper/upup", "work/A.DAT"},
      {"../outside/secret", std::nullopt, EXDEV},
      {"sub/../../outside/secret", std::nullopt, EXDEV},
      {"sub/out", std::nullopt, EXDEV},
      {"outdir/secret", std::nullopt, EXDEV},
      {"absolute", std::nullopt, EXDEV},
      {"absoluteIn", std::nullopt, EXDEV},  // an absolute link is refused, wherever it leads
      {"device", std::nullopt, EXDEV},
      {"/etc/passwd", std::nullopt, EXDEV},
      {"loop", std::nullopt, ELOOP},
      {"missing", std::nullopt, ENOENT},
      {"A.DAT/x", std::nullopt, ENOTDIR},
  };
  // O_PATH gives a descriptor that serves as the starting point of a lookup but cannot itself be
  // read.
  const int work = ::open("work", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(work, 0);
  const Opener open = opener();
  for (const Case& c : cases) {
    const int fd = open(work, c.path, O_RDONLY | O_CLOEXEC, 0);
    if (!c.file) {
      EXPECT_LT(fd, 0) << c.path;
      // errno is compared before the close below, which could overwrite it.
      EXPECT_EQ(errno, c.error) << c.path << ": " << std::strerror(errno);
      if (fd >= 0) ::close(fd);
      continue;
    }
    ASSERT_GE(fd, 0) << c.path << ": " << std::strerror(errno);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    // The inode tells which file was reached however the path was spelled: "chain" leads to toB,
    // that to sub/B.DAT, and the descriptor must hold the inode of work/sub/B.DAT.
    EXPECT_EQ(st.st_ino, inodeOf(*c.file)) << c.path;
    ::close(fd);
  }
  ::close(work);
}

TEST_P(OpenBeneath, CreatesAFileOnlyInTheDirectory) {
  const int work = ::open("work", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(work, 0);
  const Opener open = opener();
  // O_EXCL refuses an existing final name, but deeplink is only a step on the way, so it is
  // followed and the file is made in work/sub/deeper.
  const int created = open(work, "deeplink/NEW.DAT", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(created, 0) << std::strerror(errno);
  ::close(created);
  EXPECT_TRUE(fs::exists("work/sub/deeper/NEW.DAT"));
  // A refusal alone is not enough with O_CREAT, since the file could be made before the error is
  // returned; the check of outside below rules that out.
  EXPECT_LT(open(work, "outdir/NEW.DAT", O_WRONLY | O_CREAT | O_CLOEXEC, 0600), 0);
  EXPECT_EQ(errno, EXDEV);
  EXPECT_FALSE(fs::exists("outside/NEW.DAT"));
  ::close(work);
}

// The last argument names the instances after their parameter, so a failure shows which way of
// opening it came from.
INSTANTIATE_TEST_SUITE_P(Ways, OpenBeneath, ::testing::Values("openat2", "walk"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace stabcrit::platform
