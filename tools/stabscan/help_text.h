#pragma once
// The text stabscan --help prints.
#include <string_view>

namespace stabcrit::stabscan {

// The --help text; the man page stabscan.1 says the same at more length.
std::string_view helpText();

}  // namespace stabcrit::stabscan
