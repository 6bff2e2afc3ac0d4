#pragma once
#include <string_view>

namespace stabcrit::kestrol {

// What `kestrol --help` prints; the man page kestrol(1) is made from it.
std::string_view helpText();

}  // namespace stabcrit::kestrol
