#pragma once
// Files opened beneath a directory. The working directory holds what other
// people sent, links included: a file reached through it must lie in it.
// Every component of the path, and every symbolic link met on the way, is
// resolved within the directory and never above it; an absolute link, or a
// ".." that would climb out of the directory, fails with EXDEV. Where the
// kernel has openat2 (Linux 5.6), RESOLVE_BENEATH does it; elsewhere a walk
// from the directory's descriptor, one component at a time with O_NOFOLLOW,
// does the same.
//
// A directory held open keeps what is done relative to it in that directory,
// whatever is renamed or linked in its place meanwhile.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace stabcrit::platform {

// A directory held open (O_PATH): a descriptor for the *at calls.
class DirectoryHandle {
 public:
  // The directory at `path`, resolved as any path is. Throws std::system_error.
  static DirectoryHandle open(const std::filesystem::path& path);
  // Takes the descriptor over; -1 holds nothing.
  explicit DirectoryHandle(int fd = -1) : fd_(fd) {}
  ~DirectoryHandle();
  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// openat(directoryFd, path, flags, mode) with the path resolved beneath the
// directory: the descriptor, or -1 with errno (EXDEV for a path that leads
// out of it).
int openBeneath(int directoryFd, const std::string& path, int flags, mode_t mode = 0);

// The same by the walk, which openBeneath takes where openat2 is missing.
int openBeneathByWalk(int directoryFd, const std::string& path, int flags, mode_t mode = 0);

// What the symbolic link `name` of the directory holds, or nullopt with errno.
std::optional<std::string> linkTargetAt(int directoryFd, const std::string& name);

}  // namespace stabcrit::platform
