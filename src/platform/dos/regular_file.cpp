#include "platform/dos/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/open_beneath.h"

namespace stabcrit::platform {

namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) {
  // What stands there is looked at first, so that a device is never opened
  // (opening some has effects of its own); fstat afterwards checks what the
  // open really found.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    notRegular_ = true;
    return;
  }
  const int fd = ::open(path.c_str(), ReadFlags);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  adopt(fd);
}

// Resolved beneath the directory twice: first to a descriptor that opens
// nothing (O_PATH), to look at what stands there, then for reading, which
// must find the same file. A link out of the directory to something that is
// no regular file at all (/dev/zero) is refused as that.
RegularFile::RegularFile(int directoryFd, const std::filesystem::path& path) {
  struct stat st {};
  const int found = openBeneath(directoryFd, path.string(), O_PATH | O_CLOEXEC);
  if (found < 0) {
    error_ = errno;
    if (error_ == EXDEV && ::fstatat(directoryFd, path.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode)) {
      error_ = 0;
      notRegular_ = true;
    }
    return;
  }
  const bool looked = ::fstat(found, &st) == 0;
  const int lookError = errno;
  ::close(found);
  if (!looked) {
    error_ = lookError;
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    notRegular_ = true;
    return;
  }
  const int fd = openBeneath(directoryFd, path.string(), ReadFlags);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  adopt(fd, &st);
}

void RegularFile::adopt(int fd, const struct stat* expected) {
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || flags < 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  const bool replaced = expected && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino);
  if (!S_ISREG(st.st_mode) || replaced) {
    notRegular_ = true;
    ::close(fd);
    return;
  }
  if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  permissions_ = st.st_mode & 07777;
}

RegularFile::~RegularFile() { close(); }

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      notRegular_(other.notRegular_),
      error_(other.error_),
      size_(other.size_),
      permissions_(other.permissions_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    notRegular_ = other.notRegular_;
    error_ = other.error_;
    size_ = other.size_;
    permissions_ = other.permissions_;
  }
  return *this;
}

void RegularFile::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

ssize_t RegularFile::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, capacity);
    if (n >= 0 || errno != EINTR) return n;
  }
}

RegularFile::Whole RegularFile::readWhole(std::size_t limit, std::string& bytes) {
  if (size_ > limit) return Whole::TooLarge;
  char buffer[1 << 16];
  std::size_t taken = 0;
  for (;;) {
    const ssize_t n = read(buffer, sizeof buffer);
    if (n < 0) return Whole::Failed;
    if (n == 0) return Whole::Read;
    taken += static_cast<std::size_t>(n);
    // Tested before the append, so no more than limit bytes are added. With a limit of 100000, two
    // full reads of 65536 make 131072: the second is dropped, but the first stays in bytes.
    if (taken > limit) return Whole::TooLarge;  // it grew since it was opened
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace stabcrit::platform
