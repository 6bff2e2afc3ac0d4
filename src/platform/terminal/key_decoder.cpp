#include "platform/terminal/key_decoder.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <array>
#include <optional>
#include <string_view>

#include "code_page/code_page.h"

namespace stabcrit::platform {
namespace {

constexpr std::uint32_t Esc = 27;

DecodedInput key(KeyStroke k) { return DecodedInput{DecodedInput::Kind::Key, k}; }
DecodedInput event(DecodedInput::Kind kind) { return DecodedInput{kind, {}}; }

// The PC scan codes of a cursor-block key alone, with Ctrl and with Alt.
struct CursorKey {
  std::string_view terminfoName;  // the name ncurses gives its modified forms, without the digit
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<CursorKey, 10> CursorKeys{{
    {"kUP", scan::Up, 141, 152},
    {"kDN", scan::Down, 145, 160},
    {"kLFT", scan::Left, 115, 155},
    {"kRIT", scan::Right, 116, 157},
    {"kHOM", scan::Home, 119, 151},
    {"kEND", scan::End, 117, 159},
    {"kPRV", scan::PgUp, 132, 153},
    {"kNXT", scan::PgDn, 118, 161},
    {"kIC", scan::Ins, 146, 162},
    {"kDC", scan::Del, 147, 163},
}};

// Modified cursor keys come as names like "kLFT5": the digit is 1 + the sum of
// Shift 1, Alt 2, Ctrl 4 (the xterm convention that terminfo records).
std::optional<KeyStroke> modifiedCursorKey(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  char digit = name.back();
  if (digit < '2' || digit > '8') return std::nullopt;
  std::string_view base = name.substr(0, name.size() - 1);
  int modifiers = digit - '1';
  for (const CursorKey& k : CursorKeys) {
    if (k.terminfoName != base) continue;
    if (modifiers & 4) return extendedKey(k.ctrl);
    if (modifiers & 2) return extendedKey(k.alt);
    return extendedKey(k.plain);  // Shift alone gives the plain key on the PC too
  }
  return std::nullopt;
}

// The PC's numeric keypad with Num Lock on: each key gives its character
// with the keypad's own scan code (the program compares the characters).
struct KeypadKey {
  char ch;
  std::uint8_t scan;
};
constexpr std::array<KeypadKey, 16> PcKeypad{{
    {'7', 71},
    {'8', 72},
    {'9', 73},
    {'-', 74},
    {'4', 75},
    {'5', 76},
    {'6', 77},
    {'+', 78},
    {'1', 79},
    {'2', 80},
    {'3', 81},
    {'0', 82},
    {'.', 83},
    {'*', 55},
    {'/', 53},
    {'\r', 28},
}};

// The key of that character on the PC keypad; the comma of a VT keypad, which
// the PC keypad lacks, is the comma key.
KeyStroke keypadKey(char ch) {
  for (const KeypadKey& k : PcKeypad)
    if (k.ch == ch) return KeyStroke{static_cast<std::uint8_t>(ch), k.scan};
  return ordinaryKey(static_cast<std::uint8_t>(ch));
}

// terminfo's keypad keys, by capability name: the 3 x 3 block (a1 top left
// .. c3 bottom right, the digits 7 to 3 of a PC keypad), the extended names
// of xterm's keypad and the Enter key. The standard ones come from ncurses as
// key codes, the extended ones as codes above KEY_MAX with their names.
struct TerminfoKeypadKey {
  std::string_view name;
  int code;  // 0: an extended name
  char ch;
};
constexpr std::array<TerminfoKeypadKey, 18> TerminfoKeypad{{
    {"ka1", KEY_A1, '7'},
    {"ka2", 0, '8'},
    {"ka3", KEY_A3, '9'},
    {"kb1", 0, '4'},
    {"kb2", KEY_B2, '5'},
    {"kb3", 0, '6'},
    {"kc1", KEY_C1, '1'},
    {"kc2", 0, '2'},
    {"kc3", KEY_C3, '3'},
    {"kp5", 0, '5'},
    {"kpZRO", 0, '0'},
    {"kpDOT", 0, '.'},
    {"kpADD", 0, '+'},
    {"kpSUB", 0, '-'},
    {"kpMUL", 0, '*'},
    {"kpDIV", 0, '/'},
    {"kpCMA", 0, ','},
    {"kent", KEY_ENTER, '\r'},
}};

std::optional<KeyStroke> terminfoKeypadKey(std::uint32_t code, std::string_view name) {
  for (const TerminfoKeypadKey& k : TerminfoKeypad) {
    const bool found = k.code != 0 ? code == static_cast<std::uint32_t>(k.code) : (!name.empty() && name == k.name);
    if (found) return keypadKey(k.ch);
  }
  return std::nullopt;
}

// A keypad in application mode (which the terminal's keypad-transmit string
// turns on) sends SS3 and the key's character plus 64: ESC O p..y for 0..9,
// ESC O k for +, ESC O M for Enter, and so on, as the VT100 defined it. The
// display takes these sequences out of ncurses's key definitions, whatever a
// terminal description calls them (vt100's names ESC O q "ka1", the key at
// the top left, and ESC O x "kf10"; tmux's names none of them), so they
// arrive as Esc, 'O' and the final character and are read by that rule. ESC
// O l is the VT keypad's comma, a key the PC keypad lacks: the terminals a PC
// keyboard drives (PuTTY, xterm with a VT220 keyboard) send it for the +
// key, as which it is read.
std::optional<KeyStroke> applicationKeypadKey(const TerminalInput& final) {
  if (final.isKeyCode) return std::nullopt;
  const std::uint32_t c = final.value;
  if (c == 'l') return keypadKey('+');
  if (c != 'M' && (c < 'j' || c > 'y')) return std::nullopt;
  return keypadKey(static_cast<char>(c - 64));
}

// terminfo numbers the function keys with modifiers on: F13-F24 are Shift+F1-F12,
// F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt. The PC has codes for the
// plain, Shift, Ctrl and Alt sets.
std::optional<DecodedInput> functionKey(int number) {
  if (number == 12) return event(DecodedInput::Kind::Screenshot);
  if (number < 1 || number > 60) return std::nullopt;
  int set = (number - 1) / 12;  // 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift, 4 Alt
  int n = (number - 1) % 12;    // 0-based key within the set
  static constexpr std::array<int, 5> TenBase{59, 84, 94, 94, 104};
  static constexpr std::array<int, 5> ElevenBase{133, 135, 137, 137, 139};
  int code = n < 10 ? TenBase[set] + n : ElevenBase[set] + (n - 10);
  return key(extendedKey(static_cast<std::uint8_t>(code)));
}

std::optional<DecodedInput> decodeKeyCode(std::uint32_t code, std::string_view name) {
  switch (code) {
    case KEY_UP:
    case KEY_SR: return key(extendedKey(scan::Up));
    case KEY_DOWN:
    case KEY_SF: return key(extendedKey(scan::Down));
    case KEY_LEFT:
    case KEY_SLEFT: return key(extendedKey(scan::Left));
    case KEY_RIGHT:
    case KEY_SRIGHT: return key(extendedKey(scan::Right));
    case KEY_HOME:
    case KEY_SHOME: return key(extendedKey(scan::Home));
    case KEY_END:
    case KEY_SEND: return key(extendedKey(scan::End));
    case KEY_PPAGE:
    case KEY_SPREVIOUS: return key(extendedKey(scan::PgUp));
    case KEY_NPAGE:
    case KEY_SNEXT: return key(extendedKey(scan::PgDn));
    case KEY_IC:
    case KEY_SIC: return key(extendedKey(scan::Ins));
    case KEY_DC:
    case KEY_SDC: return key(extendedKey(scan::Del));
    case KEY_BACKSPACE: return key(ordinaryKey(8));
    case KEY_BTAB: return key(extendedKey(15));
    case KEY_RESIZE: return event(DecodedInput::Kind::Resize);
    default: break;
  }
  if (auto k = terminfoKeypadKey(code, name)) return key(*k);
  if (code >= static_cast<std::uint32_t>(KEY_F(1)) && code <= static_cast<std::uint32_t>(KEY_F(63)))
    return functionKey(static_cast<int>(code - KEY_F0));
  if (auto k = modifiedCursorKey(name)) return key(*k);
  return std::nullopt;
}

std::optional<DecodedInput> decodeCharacter(std::uint32_t ch) {
  switch (ch) {
    case 0: return key(extendedKey(3));  // Ctrl+@ as the PC reports it
    case 3: return event(DecodedInput::Kind::CtrlBreak);
    case '\r':
    case '\n': return key(ordinaryKey(13));
    case 8:
    case 127: return key(ordinaryKey(8));
    default: break;
  }
  if (ch < 0x20) return key(ordinaryKey(static_cast<std::uint8_t>(ch)));
  if (auto byte = unicodeToCp866(static_cast<char32_t>(ch))) return key(ordinaryKey(*byte));
  return std::nullopt;
}

bool isCharacter(const TerminalInput& in, std::uint32_t ch) { return !in.isKeyCode && in.value == ch; }

// Skips an escape sequence that terminfo did not recognise; `i` is at the
// character after Esc ('[' or 'O'). Returns the index after the sequence.
std::size_t skipUnknownSequence(const std::vector<TerminalInput>& burst, std::size_t i) {
  bool csi = isCharacter(burst[i], '[');
  ++i;
  if (!csi) return i < burst.size() ? i + 1 : i;  // SS3: one final character
  while (i < burst.size()) {
    const TerminalInput& in = burst[i++];
    if (in.isKeyCode) break;
    if (in.value >= 0x40 && in.value <= 0x7E) break;  // the final byte of a control sequence
    if (in.value < 0x20 || in.value > 0x7E) break;
  }
  return i;
}

}  // namespace

std::vector<DecodedInput> decodeSingleInput(const TerminalInput& input) {
  auto decoded = input.isKeyCode ? decodeKeyCode(input.value, input.name) : decodeCharacter(input.value);
  if (!decoded) return {};
  return {*decoded};
}

std::vector<DecodedInput> decodeTerminalInput(const std::vector<TerminalInput>& burst) {
  std::vector<DecodedInput> out;
  std::size_t i = 0;
  while (i < burst.size()) {
    const TerminalInput& in = burst[i];
    const TerminalInput* next = isCharacter(in, Esc) && i + 1 < burst.size() ? &burst[i + 1] : nullptr;
    if (next && isCharacter(*next, 'O') && i + 2 < burst.size() && applicationKeypadKey(burst[i + 2])) {
      out.push_back(key(*applicationKeypadKey(burst[i + 2])));
      i += 3;
    } else if (next && (isCharacter(*next, '[') || isCharacter(*next, 'O'))) {
      i = skipUnknownSequence(burst, i + 1);
    } else {
      // Anything else is a key of its own: no screen of the program takes Alt,
      // so an Esc typed together with the next key is the Esc key, then that key.
      for (const auto& d : decodeSingleInput(in)) out.push_back(d);
      ++i;
    }
  }
  return out;
}

}  // namespace stabcrit::platform
