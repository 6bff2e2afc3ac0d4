#include "platform/dos/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace stabcrit::platform {
namespace {

constexpr int MaxLinks = 40;      // as the kernel follows at most 40
constexpr int RenameRetries = 8;  // openat2 gives EAGAIN when a rename raced a ".."

int fail(int error) {
  errno = error;
  return -1;
}

bool refuse(int error) {
  errno = error;
  return false;
}

std::deque<std::string> componentsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(std::move(part));
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// The directories the walk has entered, below the caller's, which is never
// closed here.
class Walk {
 public:
  explicit Walk(int root) : root_(root) {}
  ~Walk() {
    for (int fd : entered_) ::close(fd);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  int top() const { return entered_.empty() ? root_ : entered_.back(); }
  bool atRoot() const { return entered_.empty(); }
  void enter(int fd) { entered_.push_back(fd); }
  void leave() {
    ::close(entered_.back());
    entered_.pop_back();
  }

 private:
  int root_;
  std::vector<int> entered_;
};

}  // namespace

std::optional<std::string> linkTargetAt(int directoryFd, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(directoryFd, name.c_str(), target.data(), target.size());
  if (n < 0) return std::nullopt;
  if (static_cast<std::size_t>(n) == target.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(n));
  return target;
}

DirectoryHandle DirectoryHandle::open(const std::filesystem::path& path) {
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open the directory " + path.string());
  return DirectoryHandle(fd);
}

DirectoryHandle::~DirectoryHandle() {
  if (fd_ >= 0) ::close(fd_);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Each component is opened with O_NOFOLLOW from the directory reached so far:
// a directory is entered, a link is read and its target walked in its place
// (from the directory that holds the link, as the kernel does), and ".."
// leaves the directory last entered, never the starting one. The last
// component is opened with the caller's flags.
int openBeneathByWalk(int directoryFd, const std::string& path, int flags, mode_t mode) {
  if (!path.empty() && path.front() == '/') return fail(EXDEV);
  std::deque<std::string> rest = componentsOf(path);
  Walk walk(directoryFd);
  int links = 0;
  auto follow = [&](const std::string& name) {
    if (++links > MaxLinks) return refuse(ELOOP);
    const auto target = linkTargetAt(walk.top(), name);
    if (!target) return false;
    if (target->empty()) return refuse(ENOENT);
    if (target->front() == '/') return refuse(EXDEV);
    const std::deque<std::string> parts = componentsOf(*target);
    rest.insert(rest.begin(), parts.begin(), parts.end());
    return true;
  };
  const bool followLast = (flags & O_NOFOLLOW) == 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (walk.atRoot()) return fail(EXDEV);
      walk.leave();
      continue;
    }
    struct stat st {};
    if (rest.empty()) {
      if (followLast && ::fstatat(walk.top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        if (!follow(name)) return -1;
        continue;
      }
      const int fd = ::openat(walk.top(), name.c_str(), flags | O_NOFOLLOW, mode);
      // ELOOP: a link has taken the file's place since it was looked at.
      if (fd >= 0 || errno != ELOOP || !followLast || ++links > MaxLinks) return fd;
      rest.push_front(name);
      continue;
    }
    const int fd = ::openat(walk.top(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    if (S_ISDIR(st.st_mode)) {
      walk.enter(fd);
      continue;
    }
    ::close(fd);
    if (!S_ISLNK(st.st_mode)) return fail(ENOTDIR);
    if (!follow(name)) return -1;
  }
  // The path named a directory: "", ".", "sub/..".
  return ::openat(walk.top(), ".", flags, mode);
}

int openBeneath(int directoryFd, const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, directoryFd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == EAGAIN && attempt < RenameRetries) continue;
    // A kernel without openat2, or a sandbox that refuses system calls it does not know.
    if (errno == ENOSYS || errno == EPERM) return openBeneathByWalk(directoryFd, path, flags, mode);
    return -1;
  }
}

}  // namespace stabcrit::platform
