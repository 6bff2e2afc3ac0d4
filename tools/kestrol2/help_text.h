#pragma once
#include <string_view>

namespace stabcrit::kestrol2 {

// What `kestrol2 --help` prints; the man page kestrol2(1) is made from it.
std::string_view helpText();

}  // namespace stabcrit::kestrol2
