#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <sstream>

namespace stabcrit::platform {
namespace {

using Kind = DecodedInput::Kind;

TerminalInput ch(std::uint32_t c) { return {false, c, ""}; }
TerminalInput code(std::uint32_t c, std::string name = "") { return {true, c, std::move(name)}; }
DecodedInput pc(std::uint8_t c) { return {Kind::Key, ordinaryKey(c)}; }
DecodedInput ext(std::uint8_t s) { return {Kind::Key, extendedKey(s)}; }
DecodedInput ev(Kind k) { return {k, {}}; }

std::string describe(const std::vector<TerminalInput>& in) {
  std::ostringstream s;
  for (const auto& i : in)
    s << (i.isKeyCode ? "key " : "char ") << i.value << (i.name.empty() ? "" : " " + i.name) << "; ";
  return s.str();
}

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

TEST(KeyDecoder, EditingKeysGiveTheirPcCodes) {
  expectDecoded({
      {{ch('\r')}, {pc(13)}},
      {{ch('\n')}, {pc(13)}},
      {{code(KEY_ENTER)}, {pc(13)}},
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
      // The keypad without Num Lock, as terminfo names its corners.
      {{code(KEY_A1)}, {ext(71)}},
      {{code(KEY_A3)}, {ext(73)}},
      {{code(KEY_C1)}, {ext(79)}},
      {{code(KEY_C3)}, {ext(81)}},
      {{code(KEY_B2)}, {}},
      // Shift with a cursor key is the plain key on the PC.
      {{code(KEY_SLEFT)}, {ext(75)}},
      {{code(KEY_SR)}, {ext(72)}},
      {{code(KEY_SDC)}, {ext(83)}},
  });
}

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

TEST(KeyDecoder, EscFollowedAtOnceByAKeyIsAlt) {
  expectDecoded({
      {{ch(27), ch('x')}, {ext(45)}},
      {{ch(27), ch('Q')}, {ext(16)}},
      {{ch(27), ch('m')}, {ext(50)}},
      {{ch(27), ch('1')}, {ext(120)}},
      {{ch(27), ch('0')}, {ext(129)}},
      {{ch(27), ch(U'ж')}, {}},
      {{ch(27), code(KEY_UP)}, {ext(72)}},
      // Two Esc presses in one burst are two Esc keys.
      {{ch(27), ch(27)}, {pc(27), pc(27)}},
      {{ch('a'), ch(27)}, {pc('a'), pc(27)}},
  });
}

TEST(KeyDecoder, UnknownEscapeSequencesAreDroppedWhole) {
  expectDecoded({
      // Keypad 5 in application mode on a terminal whose terminfo lacks it.
      {{ch(27), ch('O'), ch('u')}, {}},
      {{ch(27), ch('['), ch('2'), ch('0'), ch('0'), ch('~'), ch('z')}, {pc('z')}},
      {{ch(27), ch('['), ch('?'), ch('6'), ch('2'), ch(';'), ch('4'), ch('c')}, {}},
      {{ch(27), ch('['), ch('1'), ch(';'), ch('5'), ch('P'), ch(27)}, {pc(27)}},
      {{ch(27), ch('[')}, {}},
  });
}

}  // namespace
}  // namespace stabcrit::platform
