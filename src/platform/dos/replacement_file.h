#pragma once
// A file written beside its target and renamed over it once complete, so that
// a failed or interrupted write never leaves the target half-written or
// emptied: until commit() the target is exactly what it was. The temporary
// file is hidden (its name starts with '.'), created as a new directory entry
// (never through a link), and lives until commit() or the destructor, which
// removes it.
//
// The rename replaces whatever stands under the target's name as a directory
// entry: a symbolic link there is replaced itself and the file it points to is
// never touched. Where a write may follow a link, replacementTarget() says
// which file it goes to.
#include <filesystem>
#include <optional>
#include <string_view>

namespace stabcrit::platform {

// How a write treats a name that is a symbolic link.
enum class LinkRule {
  // The program's own files (work1.bas, work.bas, DAT as the program or the
  // editor writes it, temporaries): the link is replaced by the new file.
  ReplaceLink,
  // A name the user typed for a save: the file the link leads to is written
  // when it lies in the link's own directory or below it; a link that leads
  // anywhere else is refused.
  FollowWithinDirectory,
};

// The host file a write of `name` replaces under the rule: `name` itself, or,
// for FollowWithinDirectory and a link, the file the link leads to (which need
// not exist yet). nullopt when the rule refuses the link.
std::optional<std::filesystem::path> replacementTarget(const std::filesystem::path& name, LinkRule rule);

// True when `name` is a symbolic link that leads out of its own directory
// (and what is below it), for telling the user why a save was refused.
bool linkLeavesDirectory(const std::filesystem::path& name);

class ReplacementFile {
 public:
  // Creates the temporary file in the target's directory. Throws std::system_error.
  explicit ReplacementFile(const std::filesystem::path& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes);  // throws std::system_error
  // Syncs, gives the file the permissions of the regular file it replaces (a
  // new file, or one that replaces a link or a FIFO, those of an ordinary new
  // file) and renames it over the target. Throws std::system_error.
  void commit();

  const std::filesystem::path& target() const { return target_; }

 private:
  void discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

}  // namespace stabcrit::platform
