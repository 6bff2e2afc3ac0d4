#pragma once
#include <string_view>

namespace stabcrit::doscmd {

// What `doscmd --help` prints; the man page doscmd(1) is made from it.
std::string_view helpText();

}  // namespace stabcrit::doscmd
