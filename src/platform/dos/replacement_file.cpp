#include "platform/dos/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace stabcrit::platform {
namespace fs = std::filesystem;

namespace {

constexpr int MaxLinks = 40;  // as the kernel follows at most 40
constexpr const char* TemporaryPrefix = ".stabcrit-";

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// The permissions a new file gets from open(..., 0666): the umask read from
// /proc, since umask() can only be read by changing it.
mode_t newFileMode() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "Umask:") {
      std::string octal;
      status >> octal;
      return static_cast<mode_t>(0666 & ~std::stoul(octal, nullptr, 8));
    }
  }
  return 0644;
}

bool isLinkAt(int directoryFd, const std::string& name) {
  struct stat st {};
  return ::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// An absolute link target that names a place in the directory, as a path
// relative to it; nullopt (EXDEV) for one elsewhere.
std::optional<std::string> relativeToDirectory(const fs::path& target, const fs::path& directoryPath) {
  std::error_code ec;
  const fs::path directory = fs::weakly_canonical(fs::absolute(directoryPath, ec), ec);
  const fs::path inside = target.lexically_normal().lexically_relative(directory);
  if (ec || inside.empty() || *inside.begin() == "..") {
    errno = EXDEV;
    return std::nullopt;
  }
  return inside.string();
}

// Six characters for a temporary file's name.
std::string randomSuffix() {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device random;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += Letters[random() % (sizeof Letters - 1)];
  return suffix;
}

}  // namespace

// Each step resolves the name's directory beneath the starting directory and
// holds it open; a link under the name is read there, and its target, taken
// from that directory (or named by an absolute path that lies in the starting
// directory), is the next name.
std::optional<WriteTarget> writeTargetBeneath(int directoryFd, const fs::path& directoryPath, const fs::path& name,
                                              LinkRule rule) {
  std::string path = name.string();
  for (int hops = 0;; ++hops) {
    const fs::path named(path);
    const std::string leaf = named.filename().string();
    if (leaf.empty() || leaf == "." || leaf == "..") {
      errno = EISDIR;
      return std::nullopt;
    }
    const std::string parent = named.parent_path().string();
    const int fd = openBeneath(directoryFd, parent.empty() ? "." : parent, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    WriteTarget target{DirectoryHandle(fd), leaf};
    if (rule == LinkRule::ReplaceLink || !isLinkAt(fd, leaf)) return target;
    if (hops == MaxLinks) {
      errno = ELOOP;
      return std::nullopt;
    }
    const auto next = linkTargetAt(fd, leaf);
    if (!next) return std::nullopt;
    if (fs::path(*next).is_absolute()) {
      const auto inside = relativeToDirectory(*next, directoryPath);
      if (!inside) return std::nullopt;
      path = *inside;
    } else {
      path = parent.empty() ? *next : parent + "/" + *next;
    }
  }
}

bool linkLeavesDirectory(const fs::path& name) {
  const fs::path directoryPath = name.parent_path().empty() ? fs::path(".") : name.parent_path();
  const int fd = ::open(directoryPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const DirectoryHandle directory(fd);
  const std::string leaf = name.filename().string();
  if (!isLinkAt(fd, leaf) || writeTargetBeneath(fd, directoryPath, leaf, LinkRule::FollowWithinDirectory)) return false;
  // Out of the directory, round in a loop, or onto a directory: no file of it.
  return errno == EXDEV || errno == ELOOP || errno == EISDIR;
}

ReplacementFile::ReplacementFile(const fs::path& target) : name_(target.filename().string()), shown_(target) {
  const fs::path directory = target.parent_path();
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("cannot create a temporary file beside", target);
  directory_ = DirectoryHandle(fd);
  create();
}

ReplacementFile::ReplacementFile(WriteTarget target)
    : directory_(std::move(target.directory)), name_(std::move(target.name)), shown_(name_) {
  create();
}

// O_CREAT | O_EXCL: a name that already stands, a link included, is never opened.
void ReplacementFile::create() {
  constexpr int Attempts = 100;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const std::string name = TemporaryPrefix + randomSuffix();
    fd_ = ::openat(directory_.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      temporary_ = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  fail("cannot create a temporary file beside", shown_);
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlinkat(directory_.fd(), temporary_.c_str(), 0);
  temporary_.clear();
}

void ReplacementFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write", shown_);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ReplacementFile::commit() {
  // Not followed: a link being replaced lends no permissions, nor what it points to.
  struct stat existing {};
  const bool regular =
      ::fstatat(directory_.fd(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode);
  const mode_t mode = (regular ? (existing.st_mode & 07777) : newFileMode()) & permissionLimit_;
  if (::fchmod(fd_, mode) != 0) fail("cannot set the permissions of", shown_);
  if (::fsync(fd_) != 0) fail("cannot write", shown_);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", shown_);
  if (::renameat(directory_.fd(), temporary_.c_str(), directory_.fd(), name_.c_str()) != 0)
    fail("cannot replace", shown_);
  temporary_.clear();
}

}  // namespace stabcrit::platform
