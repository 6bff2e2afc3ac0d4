#pragma once
// A host file opened for reading only when it is a regular file. The working
// directory holds what other people sent: a name there may stand for a FIFO
// (an open for reading waits for a writer for ever), a device (/dev/zero
// never ends) or a socket, directly or through a symbolic link, or be a link
// to a file elsewhere. The open does not wait (O_NONBLOCK, O_NOCTTY), fstat
// looks at what was opened, and only a regular file is kept, its reads made
// blocking again; anything else is closed unread. Opened beneath a directory,
// a link is followed only while it stays in it.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace stabcrit::platform {

class RegularFile {
 public:
  // Follows symbolic links: a link to a regular file is that file.
  explicit RegularFile(const std::filesystem::path& path);
  // The file at `path` beneath the directory (see open_beneath.h): a link is
  // followed only while it stays in the directory; one that leads out is
  // refused unopened (leadsOutOfDirectory).
  RegularFile(int directoryFd, const std::filesystem::path& path);
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The open succeeded but found a FIFO, a device, a socket or a directory.
  bool notRegular() const { return notRegular_; }
  // The errno of an open that failed (0 when it did not, or found no regular file).
  int error() const { return error_; }
  // The path, or a link on it, leads out of the directory it was opened beneath.
  bool leadsOutOfDirectory() const { return error_ == EXDEV; }
  // The size when opened.
  std::uint64_t size() const { return size_; }
  // The permission bits of the file (07777 of its mode).
  mode_t permissions() const { return permissions_; }

  // Up to `capacity` bytes; 0 at the end; -1 with errno on an error. EINTR is retried.
  ssize_t read(char* buffer, std::size_t capacity);

  // The rest of the file appended to `bytes`, when it holds at most `limit`
  // bytes; a larger file is not read past the limit.
  enum class Whole { Read, TooLarge, Failed };
  Whole readWhole(std::size_t limit, std::string& bytes);

 private:
  // Takes a descriptor opened without waiting, keeps it when it is a regular
  // file (reads blocking again) and, when `expected` is given, the same file.
  void adopt(int fd, const struct stat* expected = nullptr);
  void close() noexcept;

  int fd_ = -1;
  bool notRegular_ = false;
  int error_ = 0;
  std::uint64_t size_ = 0;
  mode_t permissions_ = 0;
};

}  // namespace stabcrit::platform
