#include "platform/dos/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

namespace stabcrit::platform {
namespace fs = std::filesystem;

namespace {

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

bool isSymbolicLink(const fs::path& name) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(name, ec));
}

// Where a link leads, every link on the way resolved (a link that leads
// nowhere too: its end is the file a write would create), and whether that
// lies in the link's own directory or below it.
struct LinkEnd {
  fs::path path;
  bool withinDirectory = false;
};

LinkEnd endOfLink(const fs::path& link) {
  constexpr int MaxLinks = 40;  // as the kernel follows at most 40
  std::error_code ec;
  const fs::path directory = fs::canonical(link.parent_path().empty() ? fs::path(".") : link.parent_path(), ec);
  if (ec) return {};
  fs::path at = link;
  for (int hops = 0; isSymbolicLink(at); ++hops) {
    if (hops == MaxLinks) return {};
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) return {};
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  LinkEnd end;
  end.path = fs::weakly_canonical(at, ec);
  if (ec) return {};
  const fs::path inside = end.path.lexically_relative(directory);
  end.withinDirectory = !inside.empty() && inside != "." && *inside.begin() != "..";
  return end;
}

}  // namespace

std::optional<fs::path> replacementTarget(const fs::path& name, LinkRule rule) {
  if (rule == LinkRule::ReplaceLink || !isSymbolicLink(name)) return name;
  LinkEnd end = endOfLink(name);
  if (!end.withinDirectory) return std::nullopt;
  return end.path;
}

bool linkLeavesDirectory(const fs::path& name) { return isSymbolicLink(name) && !endOfLink(name).withinDirectory; }

ReplacementFile::ReplacementFile(const fs::path& target) : target_(target) {
  fs::path directory = target_.parent_path();
  std::string pattern = (directory.empty() ? fs::path(".") : directory) / ".stabcrit-XXXXXX";
  // mkostemp creates with O_CREAT | O_EXCL: a name that already stands, a
  // link included, is never opened.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) fail("cannot create a temporary file beside", target_);
  temporary_ = pattern;
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void ReplacementFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write", target_);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ReplacementFile::commit() {
  // lstat: a link being replaced lends no permissions, nor what it points to.
  struct stat existing {};
  const bool regular = ::lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  const mode_t mode = regular ? (existing.st_mode & 07777) : newFileMode();
  if (::fchmod(fd_, mode) != 0) fail("cannot set the permissions of", target_);
  if (::fsync(fd_) != 0) fail("cannot write", target_);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", target_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace", target_);
  temporary_.clear();
}

}  // namespace stabcrit::platform
