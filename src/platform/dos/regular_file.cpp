/*
 * Opens a path, keeps the descriptor only if it proves to be a regular file, and reads from it.
 * The constructor reports failure through notRegular_ or error_ rather than by throwing, so
 * callers check isOpen() before reading. The descriptor has one owner at a time.
 */
#include "platform/dos/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace stabcrit::platform {

RegularFile::RegularFile(const std::filesystem::path& path) {
  // What stands there is looked at first, so that a device is never opened
  // (opening some has effects of its own); fstat afterwards checks what the
  // open really found.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    notRegular_ = true;
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved at once, and below before close(), which may change it.
    error_ = errno;
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || flags < 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    notRegular_ = true;
    ::close(fd);
    return;
  }
  if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  // Set only after every check has passed; on the earlier returns fd_ stays -1 and the destructor
  // closes nothing.
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
}

RegularFile::~RegularFile() { close(); }

// The source is left with -1, so the descriptor is not closed twice.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), notRegular_(other.notRegular_), error_(other.error_), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    notRegular_ = other.notRegular_;
    error_ = other.error_;
    size_ = other.size_;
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
