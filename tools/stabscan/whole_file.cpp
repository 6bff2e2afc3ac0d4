/*
 * Folds the outcomes of opening and reading a file into one WholeFile, so callers check read()
 * before using the text.
 */
#include "whole_file.h"

#include <cerrno>
#include <cstring>

#include "platform/dos/regular_file.h"

namespace stabcrit::stabscan {

WholeFile readWholeFile(const std::string& path, std::size_t limit) {
  WholeFile file;
  platform::RegularFile in(path);
  // Tested before isOpen() so that this case gets its own wording, not a system error.
  if (in.notRegular()) {
    file.problem = "not a regular file";
    return file;
  }
  if (!in.isOpen()) {
    file.problem = std::strerror(in.error());
    return file;
  }
  switch (in.readWhole(limit, file.text)) {
    case platform::RegularFile::Whole::Read: break;
    case platform::RegularFile::Whole::TooLarge: file.tooLarge = true; break;
    case platform::RegularFile::Whole::Failed: file.problem = std::strerror(errno); break;
  }
  return file;
}

}  // namespace stabcrit::stabscan
