#pragma once
// Keystrokes as the PC keyboard gives them (character code and scan code), the
// scan codes by name, and the other events a display reports.
#include <cstdint>

namespace stabcrit::platform {

// One keystroke as the PC keyboard delivers it: an ordinary key has its CP866
// character code (scan ignored); an extended key has character 0 and its scan code.
struct KeyStroke {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const KeyStroke&) const = default;
};

namespace scan {
inline constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
}  // namespace scan

inline KeyStroke ordinaryKey(std::uint8_t ch) { return KeyStroke{ch, 0}; }
inline KeyStroke extendedKey(std::uint8_t scanCode) { return KeyStroke{0, scanCode}; }

// What a display can report besides keystrokes.
struct InputEvent {
  enum class Kind { Key, CtrlBreak, Hangup, Resize };
  Kind kind = Kind::Key;
  KeyStroke key{};
};

}  // namespace stabcrit::platform
