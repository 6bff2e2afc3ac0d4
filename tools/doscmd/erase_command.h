#pragma once
// ERASE / DEL: deletes the named files of a directory; the name may hold the
// DOS wildcards * and ?. Nothing to delete prints "File not found". "*.*"
// asks first, as DOS did. Directories and hidden entries are left alone.
#include <string>
#include <vector>

namespace stabcrit::doscmd {

// The arguments as dosArguments gives them (CP866). Returns the exit status.
int eraseCommand(const std::vector<std::string>& arguments);

}  // namespace stabcrit::doscmd
