#pragma once
// A file named on the command line read whole, as stabscan reads every input
// file: only a regular file (a FIFO or a device is refused without waiting on
// it) and only up to a bound.
#include <cstddef>
#include <string>

namespace stabcrit::stabscan {

struct WholeFile {
  std::string text;
  std::string problem;    // why it was not read: "not a regular file", the system's error
  bool tooLarge = false;  // larger than the bound; nothing read
  bool read() const { return problem.empty() && !tooLarge; }
};

WholeFile readWholeFile(const std::string& path, std::size_t limit);

}  // namespace stabcrit::stabscan
