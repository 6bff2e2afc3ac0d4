// The child's terminal on the text cells, fed directly (no child process).
#include "platform/child/vterm_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_machine.h"

using stabcrit::platform::extendedKey;
using stabcrit::platform::KeyStroke;
using stabcrit::platform::ordinaryKey;
using stabcrit::platform::VtermScreen;
namespace scan = stabcrit::platform::scan;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

namespace {

// A machine in light grey on blue (attribute 0x17) with a terminal over it
// whose answers to the child are collected in `sent`.
struct TerminalOnMachine {
  explicit TerminalOnMachine(int rows = 25) {
    h.machine->color(7, 1);
    h.machine->cls();
    screen = std::make_unique<VtermScreen>(*h.machine, rows, [this](std::string_view bytes) { sent += bytes; });
  }
  HeadlessMachine h;
  std::string sent;
  std::unique_ptr<VtermScreen> screen;
};

TEST(VtermScreen, SgrColoursMapToPcAttributes) {
  struct Case {
    const char* sequence;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {"", 0x17},                     // default colours: the machine's attribute
      {"\x1b[31m", 0x14},             // red: ANSI 1 is PC 4
      {"\x1b[34m", 0x11},             // blue: ANSI 4 is PC 1
      {"\x1b[36m", 0x13},             // cyan stays 3
      {"\x1b[1;31m", 0x1C},           // bold brightens
      {"\x1b[91m", 0x1C},             // bright red
      {"\x1b[1m", 0x1F},              // bold in the default colour
      {"\x1b[33;42m", 0x26},          // yellow (brown) on green
      {"\x1b[102m", 0x27},            // bright backgrounds lose the brightness
      {"\x1b[7m", 0x71},              // reverse
      {"\x1b[5m", 0x97},              // blink
      {"\x1b[38;5;226m", 0x1E},       // 256 colours: nearest of the 16
      {"\x1b[38;5;12m", 0x19},        // 256-colour index of a bright ANSI colour
      {"\x1b[38;2;170;85;0m", 0x16},  // RGB: nearest of the 16
      {"\x1b[48;5;231m", 0x77},       // white background: nearest of the 8
      {"\x1b[31;44m\x1b[0m", 0x17},   // reset
      {"\x1b[31m\x1b[39m", 0x17},     // default foreground again
  };
  for (const Case& c : cases) {
    TerminalOnMachine t;
    t.screen->write(std::string(c.sequence) + "X");
    EXPECT_EQ(t.h.machine->charAt(1, 1), 'X') << "sequence ESC" << (c.sequence + (*c.sequence ? 1 : 0));
    EXPECT_EQ(t.h.machine->attrAt(1, 1), c.attribute) << "sequence ESC" << (c.sequence + (*c.sequence ? 1 : 0));
  }
}

TEST(VtermScreen, ErasingFillsWithThePensBackground) {
  TerminalOnMachine t;
  t.h.machine->print("OLD TEXT");
  t.screen->write("\x1b[42m\x1b[1;1H\x1b[K");
  EXPECT_EQ(t.h.rowText(1), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(t.h.machine->attrAt(1, column), 0x27) << "column " << column;
}

TEST(VtermScreen, GlyphsBecomeCodePage866Characters) {
  struct Case {
    const char* utf8;
    std::string cells;
  };
  const Case cases[] = {
      {"Привет", cp866("Привет")},
      {"\x1b(0lqk\x1b(B", "\xDA\xC4\xBF"},  // DEC line drawing
      {"☺", "\x01"},                        // the VGA symbols of CP866
      {"€x", "?x"},                         // not in CP866
      {"中x", "? x"},                       // double width: a second, blank cell
  };
  for (const Case& c : cases) {
    TerminalOnMachine t;
    t.screen->write(c.utf8);
    std::string cells;
    for (std::size_t column = 1; column <= c.cells.size(); ++column)
      cells += static_cast<char>(t.h.machine->charAt(1, static_cast<int>(column)));
    EXPECT_EQ(cells, c.cells) << "text " << c.utf8;
  }
}

TEST(VtermScreen, StartsAtTheMachinesCursorAndMovesIt) {
  HeadlessMachine h;
  h.machine->locate(10, 20);
  VtermScreen screen(*h.machine, 25, [](std::string_view) {});
  screen.write("X");
  EXPECT_EQ(h.machine->charAt(10, 20), 'X');
  EXPECT_EQ(h.machine->cursor().row, 10);
  EXPECT_EQ(h.machine->cursor().column, 21);
  screen.write("\x1b[?25l");
  EXPECT_FALSE(h.machine->cursor().visible);
}

TEST(VtermScreen, LeavingTheAlternateScreenKeepsWhatTheChildLeft) {
  TerminalOnMachine t;
  t.screen->write("\x1b[?1049h\x1b[3;1HEDITOR\x1b[?1049l");
  EXPECT_EQ(t.h.rowText(3, 1, 6), "EDITOR");
}

TEST(VtermScreen, ScrollingTheWholeTerminalLeavesTheRowsBelowIt) {
  TerminalOnMachine t(24);
  t.h.machine->locate(25, 1);
  t.h.machine->print("BELOW", false);
  t.h.machine->locate(1, 1);
  t.h.machine->print("TOP");
  t.h.machine->print("NEXT");
  t.screen->write("\x1b[24;1Hlast\n");
  EXPECT_EQ(t.h.rowText(1, 1, 4), "NEXT");
  EXPECT_EQ(t.h.rowText(23, 1, 4), "last");
  EXPECT_EQ(t.h.rowText(24), std::string(80, ' '));
  EXPECT_EQ(t.h.rowText(25, 1, 5), "BELOW");
}

TEST(VtermScreen, KeysReachTheChildAsATerminalSendsThem) {
  struct Case {
    const char* name;
    KeyStroke key;
    std::string bytes;
  };
  const Case cases[] = {
      {"Enter", ordinaryKey(13), "\r"},
      {"Backspace", ordinaryKey(8), "\x7f"},
      {"Esc", ordinaryKey(27), "\x1b"},
      {"Tab", ordinaryKey(9), "\t"},
      {"letter", ordinaryKey('a'), "a"},
      {"Cyrillic", ordinaryKey(static_cast<std::uint8_t>(cp866("д")[0])), "д"},
      {"Ctrl+C", ordinaryKey(3), "\x03"},
      {"Up", extendedKey(scan::Up), "\x1b[A"},
      {"Home", extendedKey(scan::Home), "\x1b[H"},
      {"PgDn", extendedKey(scan::PgDn), "\x1b[6~"},
      {"Del", extendedKey(scan::Del), "\x1b[3~"},
      {"F1", extendedKey(scan::F1), "\x1bOP"},
      {"F5", extendedKey(static_cast<std::uint8_t>(scan::F1 + 4)), "\x1b[15~"},
      {"F12", extendedKey(scan::F12), "\x1b[24~"},
  };
  for (const Case& c : cases) {
    TerminalOnMachine t;
    t.screen->sendKey(c.key);
    EXPECT_EQ(t.sent, c.bytes) << c.name;
  }
}

TEST(VtermScreen, CursorKeysFollowTheApplicationCursorMode) {
  TerminalOnMachine t;
  t.screen->write("\x1b[?1h");
  t.screen->sendKey(extendedKey(scan::Left));
  EXPECT_EQ(t.sent, "\x1bOD");
}

TEST(VtermScreen, AnswersTheChildsCursorPositionQuery) {
  TerminalOnMachine t;
  t.screen->write("\x1b[5;7H\x1b[6n");
  EXPECT_EQ(t.sent, "\x1b[5;7R");
}

}  // namespace
