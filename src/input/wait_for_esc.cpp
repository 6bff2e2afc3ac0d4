#include "input/wait_for_esc.h"

#include <string>

namespace stabcrit::input {
namespace {

constexpr int EscCode = 27;
constexpr int NothingRead = 1;

int codeOf(const std::string& key) { return key.empty() ? NothingRead : static_cast<unsigned char>(key.front()); }

}  // namespace

void WaitForEsc(platform::Machine& machine) {
  std::string key;
  int code = NothingRead;
  do {
    code = codeOf(key);
    // While no Esc has been seen the next read could only come back empty
    // until a key arrives, so wait for one first instead of spinning. The read
    // after the Esc must not wait: it only discards a key already typed ahead.
    if (code != EscCode) machine.waitUntilKeyAvailable();
    key = machine.inkey();
  } while (code != EscCode);
}

}  // namespace stabcrit::input
