#pragma once
// A device for a test to plant under a name a program opens. Tests run as root
// on shared machines: a link to the system's /dev/zero, handed to a program
// that replaces its files by a rename, would let a fault that followed the
// link rename a file over /dev/zero itself. As root the device is a node of
// the test's own, in the test's directory, of the same device; otherwise the
// system's, which only root could replace.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace stabcrit::testing {

// A character device like `system` (/dev/zero, /dev/null) to link to or name:
// `directory`/<its name> as root, `system` otherwise (or when mknod is refused).
inline std::filesystem::path ownCharacterDevice(const std::filesystem::path& directory, const char* system) {
  struct stat real {};
  if (::geteuid() != 0 || ::stat(system, &real) != 0 || !S_ISCHR(real.st_mode)) return system;
  const std::filesystem::path node = directory / std::filesystem::path(system).filename();
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(node, ec))) return node;
  if (::mknod(node.c_str(), S_IFCHR | 0666, real.st_rdev) != 0) return system;
  return node;
}

}  // namespace stabcrit::testing
