#pragma once
// A file written beside its target and renamed over it once complete, so that
// a failed or interrupted write never leaves the target half-written or
// emptied: until commit() the target is exactly what it was. The temporary
// file is hidden (its name starts with '.') and lives until commit() or the
// destructor, which removes it.
#include <filesystem>
#include <string_view>

namespace stabcrit::platform {

class ReplacementFile {
 public:
  // Creates the temporary file in the target's directory (the directory of
  // the file a symbolic link points to). Throws std::system_error.
  explicit ReplacementFile(const std::filesystem::path& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes);  // throws std::system_error
  // Syncs, gives the file the target's permissions (a new file those of an
  // ordinary new file) and renames it over the target. Throws std::system_error.
  void commit();

  const std::filesystem::path& target() const { return target_; }

 private:
  void discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

}  // namespace stabcrit::platform
