#include "platform/terminal/key_decoder.h"

// Must stand before the include of curses.h. Otherwise ncurses also defines many of its calls as
// macros with common names such as move and clear, which would rewrite the same names in the C++
// headers that follow.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/terminal/terminal_display.h"

namespace stabcrit::platform {
namespace {

using Kind = DecodedInput::Kind;

TerminalInput ch(std::uint32_t c) { return {false, c, ""}; }
// Key codes and characters share one range of numbers, so the flag has to tell them apart. The
// name is the terminfo capability, needed for keys that have no constant in curses.h.
TerminalInput code(std::uint32_t c, std::string name = "") { return {true, c, std::move(name)}; }
DecodedInput pc(std::uint8_t c) { return {Kind::Key, ordinaryKey(c)}; }
DecodedInput ext(std::uint8_t s) { return {Kind::Key, extendedKey(s)}; }
DecodedInput ev(Kind k) { return {k, {}}; }
// A keypad key with Num Lock on: its character and the keypad's scan code.
DecodedInput keypad(std::uint8_t c, std::uint8_t s) { return {Kind::Key, KeyStroke{c, s}}; }

std::string describe(const std::vector<TerminalInput>& in) {
  std::ostringstream s;
  for (const auto& i : in)
    s << (i.isKeyCode ? "key " : "char ") << i.value << (i.name.empty() ? "" : " " + i.name) << "; ";
  return s.str();
}

// Kind, character and scan code are all written out, so equal texts mean equal lists, in the same
// order and of the same length.
std::string describe(const std::vector<DecodedInput>& out) {
  std::ostringstream s;
  for (const auto& d : out) s << int(d.kind) << ":" << int(d.key.ch) << "/" << int(d.key.scan) << " ";
  return s.str();
}

struct Case {
  std::vector<TerminalInput> in;
  std::vector<DecodedInput> out;
};

void expectDecoded(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    auto got = decodeTerminalInput(c.in);
    EXPECT_EQ(describe(got), describe(c.out)) << "input: " << describe(c.in);
  }
}

// The Russian letters are not in one run: U+0410 to U+043F map to 0x80 to 0xAF, and the rest of
// the small letters continue at 0xE0. The letters on both sides of the gap are therefore tested. A
// character with no byte is dropped alone, and the rest of the burst still counts.
TEST(KeyDecoder, OrdinaryCharactersBecomeTheirCodePage866Bytes) {
  expectDecoded({
      {{ch('a')}, {pc('a')}},
      {{ch(' ')}, {pc(' ')}},
      {{ch('~')}, {pc('~')}},
      {{ch(U'А')}, {pc(0x80)}},
      {{ch(U'я')}, {pc(0xEF)}},
      {{ch(U'п')}, {pc(0xAF)}},
      {{ch(U'р')}, {pc(0xE0)}},
      {{ch(U'Ё')}, {pc(0xF0)}},
      {{ch(U'ё')}, {pc(0xF1)}},
      {{ch(U'№')}, {pc(0xFC)}},
      {{ch(U'ж'), ch(U'Ж')}, {pc(0xA6), pc(0x86)}},
      // A character that code page 866 cannot show is not a keystroke.
      {{ch(U'€')}, {}},
      {{ch(U'中'), ch('x')}, {pc('x')}},
  });
}

// Terminals differ in what they send for Enter and Backspace, so several inputs lead to the same
// key. Control characters pass through as they are, 1 for Ctrl+A and 26 for Ctrl+Z; the exception,
// 3, has its own test below.
TEST(KeyDecoder, EditingKeysGiveTheirPcCodes) {
  expectDecoded({
      {{ch('\r')}, {pc(13)}},
      {{ch('\n')}, {pc(13)}},
      {{code(KEY_ENTER)}, {keypad(13, 28)}},  // the keypad's Enter
      {{code(KEY_BACKSPACE)}, {pc(8)}},
      {{ch(127)}, {pc(8)}},
      {{ch(8)}, {pc(8)}},
      {{ch(9)}, {pc(9)}},
      {{code(KEY_BTAB)}, {ext(15)}},
      {{ch(27)}, {pc(27)}},
      {{ch(1)}, {pc(1)}},
      {{ch(26)}, {pc(26)}},
  });
}

TEST(KeyDecoder, CursorKeysAreCharacterZeroWithTheScanCode) {
  expectDecoded({
      {{code(KEY_UP)}, {ext(72)}},
      {{code(KEY_DOWN)}, {ext(80)}},
      {{code(KEY_LEFT)}, {ext(75)}},
      {{code(KEY_RIGHT)}, {ext(77)}},
      {{code(KEY_HOME)}, {ext(71)}},
      {{code(KEY_END)}, {ext(79)}},
      {{code(KEY_PPAGE)}, {ext(73)}},
      {{code(KEY_NPAGE)}, {ext(81)}},
      {{code(KEY_IC)}, {ext(82)}},
      {{code(KEY_DC)}, {ext(83)}},
      // Shift with a cursor key is the plain key on the PC.
      {{code(KEY_SLEFT)}, {ext(75)}},
      {{code(KEY_SR)}, {ext(72)}},
      {{code(KEY_SDC)}, {ext(83)}},
  });
}

// The digit at the end of a name is 1 plus Shift 1, Alt 2 and Ctrl 4, so 5 is Ctrl and 6 is Shift
// with Ctrl. Shift alone gives the plain key, and with Ctrl it changes nothing. The numbers from
// 560 on are arbitrary, since ncurses hands them out at run time: only the name can decide, and an
// unknown or empty one gives no key.
TEST(KeyDecoder, ModifiedCursorKeysAreFoundByTheirTerminfoNames) {
  expectDecoded({
      {{code(560, "kLFT5")}, {ext(115)}},
      {{code(561, "kRIT5")}, {ext(116)}},
      {{code(562, "kHOM5")}, {ext(119)}},
      {{code(563, "kEND5")}, {ext(117)}},
      {{code(564, "kPRV5")}, {ext(132)}},
      {{code(565, "kNXT5")}, {ext(118)}},
      {{code(566, "kUP3")}, {ext(152)}},
      {{code(567, "kDC5")}, {ext(147)}},
      {{code(568, "kUP2")}, {ext(72)}},
      {{code(569, "kLFT6")}, {ext(115)}},
      {{code(570, "kUNKNOWN5")}, {}},
      {{code(571, "")}, {}},
  });
}

// ncurses counts on in blocks of twelve: 13 is Shift+F1, 25 Ctrl+F1 and 49 Alt+F1. On the PC F1 to
// F10 run on from 59, 84, 94 and 104, so KEY_F(58) is Alt+F10, 104 + 9 = 113. F11 and F12 came
// later and have codes outside those runs.
TEST(KeyDecoder, FunctionKeysFollowThePcNumbering) {
  expectDecoded({
      {{code(KEY_F(1))}, {ext(59)}},
      {{code(KEY_F(2))}, {ext(60)}},
      {{code(KEY_F(10))}, {ext(68)}},
      {{code(KEY_F(11))}, {ext(133)}},
      {{code(KEY_F(13))}, {ext(84)}},   // Shift+F1
      {{code(KEY_F(24))}, {ext(136)}},  // Shift+F12
      {{code(KEY_F(25))}, {ext(94)}},   // Ctrl+F1
      {{code(KEY_F(36))}, {ext(138)}},  // Ctrl+F12
      {{code(KEY_F(49))}, {ext(104)}},  // Alt+F1
      {{code(KEY_F(58))}, {ext(113)}},  // Alt+F10
  });
}

TEST(KeyDecoder, F12AsksForAScreenshotAndIsNoKeystroke) {
  expectDecoded({{{code(KEY_F(12))}, {ev(Kind::Screenshot)}}});
}

TEST(KeyDecoder, CtrlCIsCtrlBreakAndResizeIsReported) {
  expectDecoded({
      {{ch(3)}, {ev(Kind::CtrlBreak)}},
      {{code(KEY_RESIZE)}, {ev(Kind::Resize)}},
      {{ch('a'), ch(3), ch('b')}, {pc('a'), ev(Kind::CtrlBreak), pc('b')}},
  });
}

// No screen of the program takes Alt: Esc typed together with the next key
// (in one burst) is the Esc key and then that key.
TEST(KeyDecoder, EscTypedTogetherWithAnotherKeyIsTwoKeys) {
  expectDecoded({
      {{ch(27), ch('x')}, {pc(27), pc('x')}},
      {{ch(27), ch('Q')}, {pc(27), pc('Q')}},
      {{ch(27), ch('1')}, {pc(27), pc('1')}},
      {{ch(27), ch('\r')}, {pc(27), pc(13)}},
      {{ch(27), ch(U'ж')}, {pc(27), pc(0xA6)}},
      {{ch(27), code(KEY_UP)}, {pc(27), ext(72)}},
      {{ch(27), code(KEY_DOWN), ch('a')}, {pc(27), ext(80), pc('a')}},
      {{ch(27), code(KEY_F(1))}, {pc(27), ext(59)}},
      {{ch(27), ch(3)}, {pc(27), ev(Kind::CtrlBreak)}},
      // Two Esc presses in one burst are two Esc keys.
      {{ch(27), ch(27)}, {pc(27), pc(27)}},
      {{ch(27), ch(27), ch('x')}, {pc(27), pc(27), pc('x')}},
      {{ch('a'), ch(27)}, {pc('a'), pc(27)}},
  });
}

// Only the corners, the centre and Enter have curses constants; the other keys are known by name.
// The scan code is what sets these apart from the same characters typed on the main keys. The
// comma has no place on the PC keypad and comes as an ordinary character.
TEST(KeyDecoder, KeypadKeysNamedByTerminfoAreReadAsWithNumLockOn) {
  expectDecoded({
      {{code(KEY_A1)}, {keypad('7', 71)}},
      {{code(600, "ka2")}, {keypad('8', 72)}},
      {{code(KEY_A3)}, {keypad('9', 73)}},
      {{code(601, "kb1")}, {keypad('4', 75)}},
      {{code(KEY_B2)}, {keypad('5', 76)}},
      {{code(602, "kp5")}, {keypad('5', 76)}},
      {{code(603, "kb3")}, {keypad('6', 77)}},
      {{code(KEY_C1)}, {keypad('1', 79)}},
      {{code(604, "kc2")}, {keypad('2', 80)}},
      {{code(KEY_C3)}, {keypad('3', 81)}},
      {{code(605, "kpZRO")}, {keypad('0', 82)}},
      {{code(606, "kpDOT")}, {keypad('.', 83)}},
      {{code(607, "kpADD")}, {keypad('+', 78)}},
      {{code(608, "kpSUB")}, {keypad('-', 74)}},
      {{code(609, "kpMUL")}, {keypad('*', 55)}},
      {{code(610, "kpDIV")}, {keypad('/', 53)}},
      {{code(611, "kpCMA")}, {pc(',')}},
      {{code(KEY_ENTER)}, {keypad(13, 28)}},
  });
}

// What ncurses hands on for an application-keypad sequence that the
// terminal's description does not name: Esc, 'O' and the final character.
TEST(KeyDecoder, ApplicationKeypadSequencesThatTerminfoDoesNotNameFollowTheVt100Rule) {
  auto ss3 = [](char final) { return std::vector<TerminalInput>{ch(27), ch('O'), ch(final)}; };
  expectDecoded({
      {ss3('p'), {keypad('0', 82)}},
      {ss3('q'), {keypad('1', 79)}},
      {ss3('r'), {keypad('2', 80)}},
      {ss3('s'), {keypad('3', 81)}},
      {ss3('t'), {keypad('4', 75)}},
      {ss3('u'), {keypad('5', 76)}},
      {ss3('v'), {keypad('6', 77)}},
      {ss3('w'), {keypad('7', 71)}},
      {ss3('x'), {keypad('8', 72)}},
      {ss3('y'), {keypad('9', 73)}},
      {ss3('k'), {keypad('+', 78)}},
      {ss3('m'), {keypad('-', 74)}},
      {ss3('j'), {keypad('*', 55)}},
      {ss3('o'), {keypad('/', 53)}},
      {ss3('n'), {keypad('.', 83)}},
      {ss3('M'), {keypad(13, 28)}},
      // The VT keypad's comma, which PuTTY sends for the PC keypad's +.
      {ss3('l'), {keypad('+', 78)}},
      // In a burst with other keys, and twice running.
      {{ch('a'), ch(27), ch('O'), ch('r'), ch(27), ch('O'), ch('r'), ch('b')},
       {pc('a'), keypad('2', 80), keypad('2', 80), pc('b')}},
  });
}

// The bytes a terminal sends, read by ncurses with the terminfo description
// of `term` as the terminal display reads them, then decoded.
std::vector<DecodedInput> bytesDecodedAs(const char* term, const std::string& bytes) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  EXPECT_EQ(write(pipeEnds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(pipeEnds[1]);
  FILE* in = fdopen(pipeEnds[0], "r");
  FILE* out = std::fopen("/dev/null", "w");
  SCREEN* screen = newterm(term, out, in);
  std::vector<DecodedInput> decoded;
  if (screen != nullptr) {
    keypad(stdscr, TRUE);
    readKeypadByVt100Rule();
    set_escdelay(25);
    wtimeout(stdscr, 0);
    decoded = decodeTerminalInput(readInputBurst());
    endwin();
    delscreen(screen);
  } else {
    ADD_FAILURE() << "terminfo has no description of " << term;
  }
  std::fclose(in);
  std::fclose(out);
  return decoded;
}

// The keypad in application mode as terminals send it, read through their
// terminfo descriptions: xterm's names every key as it is, tmux's none, rxvt's
// the corners and Enter; vt100's, vt102's, mlterm's and PuTTY's name ESC O q
// (the VT100's 1) "ka1", the key at the top left, vt100's ESC O x (8) "kf10"
// and PuTTY's ESC O l (its +) "kpADD". Each is read by the VT100's rule.
TEST(KeyDecoder, TheKeypadOfRealTerminalDescriptionsGivesDigitsAndSigns) {
  struct Case {
    std::string bytes;
    DecodedInput key;
  } cases[] = {
      {"\x1bOp", keypad('0', 82)}, {"\x1bOq", keypad('1', 79)}, {"\x1bOr", keypad('2', 80)},
      {"\x1bOs", keypad('3', 81)}, {"\x1bOt", keypad('4', 75)}, {"\x1bOu", keypad('5', 76)},
      {"\x1bOv", keypad('6', 77)}, {"\x1bOw", keypad('7', 71)}, {"\x1bOx", keypad('8', 72)},
      {"\x1bOy", keypad('9', 73)}, {"\x1bOk", keypad('+', 78)}, {"\x1bOl", keypad('+', 78)},
      {"\x1bOm", keypad('-', 74)}, {"\x1bOn", keypad('.', 83)}, {"\x1bOj", keypad('*', 55)},
      {"\x1bOo", keypad('/', 53)}, {"\x1bOM", keypad(13, 28)},
  };
  struct Terminal {
    const char* term;
    const char* up;  // its Up arrow with the keypad in application mode
  } terminals[] = {{"xterm-256color", "\x1bOA"}, {"tmux-256color", "\x1bOA"}, {"rxvt-unicode-256color", "\x1b[A"},
                   {"vt100", "\x1bOA"},          {"vt102", "\x1bOA"},         {"mlterm", "\x1bOA"},
                   {"putty", "\x1bOA"}};
  for (const Terminal& t : terminals) {
    for (const Case& c : cases) {
      EXPECT_EQ(describe(bytesDecodedAs(t.term, c.bytes)), describe({c.key}))
          << t.term << ": ESC O " << c.bytes.substr(2);
    }
    // The cursor keys of the same description still come as cursor keys.
    EXPECT_EQ(describe(bytesDecodedAs(t.term, std::string(t.up) + "\x1bOr")), describe({ext(72), keypad('2', 80)}))
        << t.term;
    // Keypad 1, 2, 3 typed in a row into an interval field.
    EXPECT_EQ(describe(bytesDecodedAs(t.term, "\x1bOq\x1bOr\x1bOs")),
              describe({keypad('1', 79), keypad('2', 80), keypad('3', 81)}))
        << t.term;
  }
}

// Esc and the next key arriving in one read, as a quick typist or tmux's
// send-keys gives them, through a real terminal description.
TEST(KeyDecoder, EscAndTheNextKeyInOneReadAreTwoKeysThroughTerminfo) {
  struct Case {
    std::string bytes;
    std::vector<DecodedInput> keys;
  } cases[] = {
      {"\x1bx", {pc(27), pc('x')}},
      {"\x1b\r", {pc(27), pc(13)}},
      {"\x1b\x1bOB", {pc(27), ext(80)}},
      {"\x1b\x1b", {pc(27), pc(27)}},
      {"\x1b"
       "1",
       {pc(27), pc('1')}},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "vt100"}) {
    for (const Case& c : cases) {
      std::string shown;
      for (unsigned char b : c.bytes)
        shown += b < 0x20 ? "^" + std::string(1, static_cast<char>(b + 64)) : std::string(1, static_cast<char>(b));
      EXPECT_EQ(describe(bytesDecodedAs(term, c.bytes)), describe(c.keys)) << term << ": " << shown;
    }
  }
}

// A sequence after Esc and '[' runs on through digits and signs to its final character, such as
// '~', 'c' or 'P', and what follows is decoded afresh. If only the Esc were dropped, "[200~" would
// arrive as typed text. A burst that ends right after '[' gives nothing either, not Alt with a
// bracket.
TEST(KeyDecoder, UnknownEscapeSequencesAreDroppedWhole) {
  expectDecoded({
      // Keypad = in application mode: the PC keypad has no such key.
      {{ch(27), ch('O'), ch('X')}, {}},
      {{ch(27), ch('O'), ch('A')}, {}},
      {{ch(27), ch('['), ch('2'), ch('0'), ch('0'), ch('~'), ch('z')}, {pc('z')}},
      {{ch(27), ch('['), ch('?'), ch('6'), ch('2'), ch(';'), ch('4'), ch('c')}, {}},
      {{ch(27), ch('['), ch('1'), ch(';'), ch('5'), ch('P'), ch(27)}, {pc(27)}},
      {{ch(27), ch('[')}, {}},
  });
}

}  // namespace
}  // namespace stabcrit::platform
