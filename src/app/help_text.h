#pragma once
#include <string>

namespace stabcrit::app {

// What `stabcrit --help` prints; the man page stabcrit(1) is made from it.
std::string helpText();

}  // namespace stabcrit::app
