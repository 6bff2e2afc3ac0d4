#pragma once
// Turns what ncurses reads from the terminal (a wide character, or a key code
// that ncurses found through terminfo) into PC keystrokes. Pure: no terminal,
// no ncurses calls; the display reads and this decides.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/key_stroke.h"

namespace stabcrit::platform {

// One result of get_wch: a character, or (isKeyCode) an ncurses key code. For
// key codes beyond the standard ones (modified arrows and the like) ncurses
// gives them names such as "kLFT5"; `name` carries that name.
struct TerminalInput {
  bool isKeyCode = false;
  std::uint32_t value = 0;
  std::string name;
};

struct DecodedInput {
  enum class Kind { Key, CtrlBreak, Screenshot, Resize };
  Kind kind = Kind::Key;
  KeyStroke key{};
  bool operator==(const DecodedInput&) const = default;
};

// Decodes one burst of input: everything that was readable at once. A burst
// matters for Esc: Esc followed by '[' or 'O' starts a sequence that terminfo
// does not know, which is dropped whole rather than read as Esc and some
// letters, unless it is a key of the keypad in application mode (Esc O and
// the key's character plus 64). Esc followed by anything else is the Esc key
// and then that key, typed together.
std::vector<DecodedInput> decodeTerminalInput(const std::vector<TerminalInput>& burst);

// One input alone, without the Esc rules above; nothing for input that has no
// PC keystroke (an unknown key code, a character outside code page 866).
std::vector<DecodedInput> decodeSingleInput(const TerminalInput& input);

}  // namespace stabcrit::platform
