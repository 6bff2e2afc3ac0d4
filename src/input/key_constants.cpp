/*
 * Sets up the one-character texts that key matching and exit-key sets use.
 */
#include "input/key_constants.h"

namespace stabcrit::input {

void InitKeyCodes(KeyConstants& keys) {
  keys.KeyEnter = std::string(1, '\r');
  keys.KeyBackspace = std::string(1, '\b');
  keys.KeyEsc = std::string(1, '\x1b');
}

}  // namespace stabcrit::input
