#pragma once
// A host file opened for reading only when it is a regular file. The working
// directory holds what other people sent: a name there may stand for a FIFO
// (an open for reading waits for a writer for ever), a device (/dev/zero
// never ends) or a socket, directly or through a symbolic link. The open does
// not wait (O_NONBLOCK, O_NOCTTY), fstat looks at what was opened, and only a
// regular file is kept, its reads made blocking again; anything else is
// closed unread.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace stabcrit::platform {

class RegularFile {
 public:
  // Follows symbolic links: a link to a regular file is that file.
  explicit RegularFile(const std::filesystem::path& path);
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
  // The size when opened.
  std::uint64_t size() const { return size_; }

  // Up to `capacity` bytes; 0 at the end; -1 with errno on an error. EINTR is retried.
  ssize_t read(char* buffer, std::size_t capacity);

  // The rest of the file appended to `bytes`, when it holds at most `limit`
  // bytes; a larger file is not read past the limit.
  enum class Whole { Read, TooLarge, Failed };
  Whole readWhole(std::size_t limit, std::string& bytes);

 private:
  void close() noexcept;

  int fd_ = -1;
  bool notRegular_ = false;
  int error_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace stabcrit::platform
