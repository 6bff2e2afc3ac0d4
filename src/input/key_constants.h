#pragma once
// The key constants the screens compare keystrokes with; set once at start-up.
#include <string>

namespace stabcrit::input {

struct KeyConstants {
  std::string KeyEnter;
  std::string KeyBackspace;
  std::string KeyEsc;
};

void InitKeyCodes(KeyConstants& keys);

}  // namespace stabcrit::input
