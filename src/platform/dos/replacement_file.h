#pragma once
// A file written beside its target and renamed over it once complete, so that
// a failed or interrupted write never leaves the target half-written or
// emptied: until commit() the target is exactly what it was. The temporary
// file is hidden (its name starts with '.'), created as a new directory entry
// (never through a link), and lives until commit() or the destructor, which
// removes it. The target's directory is held open from the start: the
// temporary is created, and renamed, in that directory, whatever is renamed
// or linked in its place meanwhile.
//
// The rename replaces whatever stands under the target's name as a directory
// entry: a symbolic link there is replaced itself and the file it points to is
// never touched. Where a write may follow a link, writeTargetBeneath() says
// which file it goes to.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/open_beneath.h"

namespace stabcrit::platform {

// How a write treats a name that is a symbolic link.
enum class LinkRule {
  // The program's own files (work1.bas, work.bas, DAT as the program or the
  // editor writes it, temporaries): the link is replaced by the new file.
  ReplaceLink,
  // A name the user typed for a save: the file the link leads to is written
  // when it lies in the directory the name is resolved beneath; a link that
  // leads anywhere else is refused.
  FollowWithinDirectory,
};

// The file a write goes to: a name in a directory held open.
struct WriteTarget {
  DirectoryHandle directory;
  std::string name;
};

// Where a write of `name`, a path relative to the directory, goes under the
// rule, every directory and every link on the way resolved beneath the
// directory (`directoryPath` is where it stands, for links that name it by
// an absolute path): `name` itself, or, for FollowWithinDirectory and a link,
// the file the link leads to (which need not exist yet). nullopt with errno:
// EXDEV for a link that leads out of the directory, ELOOP for one that leads
// nowhere, ENOENT for a missing directory.
std::optional<WriteTarget> writeTargetBeneath(int directoryFd, const std::filesystem::path& directoryPath,
                                              const std::filesystem::path& name, LinkRule rule);

// True when `name` is a symbolic link that a save (FollowWithinDirectory)
// refuses because it leads to no file of its own directory (out of it, round
// in a loop, onto a directory), for telling the user why.
bool linkLeavesDirectory(const std::filesystem::path& name);

class ReplacementFile {
 public:
  // Creates the temporary file in the target's directory. Throws std::system_error.
  explicit ReplacementFile(const std::filesystem::path& target);
  // The same for the file `name` of a directory held open.
  explicit ReplacementFile(WriteTarget target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes);  // throws std::system_error
  // A copy gets no permission its source lacks: the bits of `source` limit
  // those commit() gives.
  void limitPermissions(mode_t source) { permissionLimit_ &= source; }
  // Syncs, gives the file the permissions of the regular file it replaces (a
  // new file, or one that replaces a link or a FIFO, those of an ordinary new
  // file), within the limit, and renames it over the target. Throws std::system_error.
  void commit();

  const std::filesystem::path& target() const { return shown_; }

 private:
  void create();
  void discard() noexcept;

  DirectoryHandle directory_;
  std::string name_;
  std::filesystem::path shown_;  // the target as named, for messages
  std::string temporary_;        // its name in the directory; empty once renamed
  int fd_ = -1;
  mode_t permissionLimit_ = 07777;
};

}  // namespace stabcrit::platform
