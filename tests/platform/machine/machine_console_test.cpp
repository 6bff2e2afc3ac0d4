/*
 * Drives a machine on a headless display and checks what a program would notice: text and
 * attributes on the screen, keys as the reads return them, error numbers, how a run ends and when
 * frames are presented. Each test builds its own HeadlessMachine, so no colour, label or cursor
 * position carries over. Keys are queued on the display first, as a script or as single events,
 * and the machine takes them when it waits or reads. Screen results are read back by row and
 * column, both counted from 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/basic/basic_error.h"
#include "support/headless_machine.h"

using stabcrit::platform::BasicError;
using stabcrit::platform::extendedKey;
using stabcrit::platform::InputEvent;
using stabcrit::platform::ordinaryKey;
using stabcrit::platform::ProgramEnd;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

namespace {

// Turns a thrown BasicError into its number so that it can be compared in a table; 0 means the
// action finished. Other exceptions, such as ProgramEnd, pass through to the test.
int errorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const BasicError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

TEST(MachineConsole, PrintingWrapsAtColumn80AndScrollsRows1To24Only) {
  HeadlessMachine h;
  auto& m = *h.machine;
  // Row 25 is filled first so that a scroll reaching too far would move or erase it. The false
  // argument leaves out the line end.
  m.locate(25, 1);
  m.print("BOTTOM", false);
  m.locate(1, 1);
  m.print("FIRST");
  m.locate(24, 75);
  m.print("0123456789", false);  // wraps from column 80 onto a new row 24
  // Columns 75 to 80 take "012345". The wrap then scrolls that part up to row 23, and "6789"
  // starts the new row 24, leaving the cursor in column 5.
  EXPECT_EQ(h.rowText(23, 75, 6), "012345");
  EXPECT_EQ(h.rowText(24, 1, 5), "6789 ");
  EXPECT_EQ(h.rowText(25, 1, 6), "BOTTOM");
  EXPECT_EQ(m.cursor().row, 24);
  EXPECT_EQ(m.cursor().column, 5);
  EXPECT_EQ(h.rowText(1, 1, 5), "     ") << "row 1 scrolled away";
}

TEST(MachineConsole, LineEndOnRow24ScrollsAndLeavesANewBlankRow) {
  HeadlessMachine h;
  auto& m = *h.machine;
  m.color(14, 1);
  for (int i = 1; i <= 25; ++i) m.print("line " + std::to_string(i));
  EXPECT_EQ(h.rowText(1, 1, 7), "line 3 ");
  EXPECT_EQ(h.rowText(23, 1, 7), "line 25");
  EXPECT_EQ(h.rowText(24, 1, 7), "       ");
  // The background is the high digit and the foreground the low one: 1 and 14 give 0x1E.
  EXPECT_EQ(m.attrAt(24, 1), 0x1E) << "the new row is blank in the current attribute";
}

TEST(MachineConsole, ColourRangesAndErrorFive) {
  struct Case {
    std::optional<int> fg, bg, border;
    int error;
  };
  // Both sides of the limits: foreground 31 passes and 32 fails, background 15 passes and 16
  // fails, and likewise for the border. An empty value is an argument left out.
  const Case cases[] = {{31, 7, 15, 0},  {32, {}, {}, 5}, {{}, 16, {}, 5},
                        {{}, {}, 16, 5}, {-1, {}, {}, 5}, {0, 15, 0, 0}};
  for (const Case& c : cases) {
    HeadlessMachine h;
    EXPECT_EQ(errorNumberOf([&] { h.machine->color(c.fg, c.bg, c.border); }), c.error)
        << "fg " << c.fg.value_or(-99) << " bg " << c.bg.value_or(-99) << " border " << c.border.value_or(-99);
  }
}

TEST(MachineConsole, BackgroundFifteenIsLightGreyAndBlinkingForegroundSetsBitSeven) {
  HeadlessMachine h;
  // Only the low three bits of the background are kept, so 15 becomes 7 and the attribute 0x7E.
  // Foreground 20 is 16 + 4: the 16 turns into bit 7, giving 0x80 + 0x10 + 4 = 0x94.
  h.machine->color(14, 15);
  EXPECT_EQ(h.machine->currentAttribute(), 0x7E);
  h.machine->color(20, 1);
  EXPECT_EQ(h.machine->currentAttribute(), 0x94);
}

TEST(MachineConsole, SoftKeyLineReservesRow25) {
  HeadlessMachine h;
  auto& m = *h.machine;
  m.color(14, 1);
  m.setSoftKeyLabel(1, cp866("Помощь"));
  // This X goes into the one column the soft-key line must not overwrite, so it has to be printed
  // before the line is shown.
  m.locate(25, 80);
  m.print("X", false);
  m.showSoftKeyLine();
  EXPECT_EQ(errorNumberOf([&] { m.locate(25, 1); }), 5);
  // A key takes eight columns, its digit and then the label: key 1 starts in column 1, key 2 in
  // column 9 and key 10 in column 73.
  EXPECT_EQ(h.rowText(25, 1, 9), "1Помощь 2");
  EXPECT_EQ(m.attrAt(25, 1), 0x1E);
  // The exchanged attribute is 0x1E with its two digits swapped.
  EXPECT_EQ(m.attrAt(25, 2), 0xE1) << "label characters in the exchanged attribute";
  EXPECT_EQ(m.attrAt(25, 10), 0x1E) << "empty label columns in the plain attribute";
  EXPECT_EQ(h.rowText(25, 73, 8), "0      X") << "key 10 is shown as 0; column 80 kept";
  m.cls();
  EXPECT_EQ(h.rowText(25, 1, 7), "1Помощь") << "clearing keeps a shown soft-key line";
  m.hideSoftKeyLine();
  EXPECT_EQ(h.rowText(25), std::string(80, ' '));
  // Row 25 can be addressed again once the line is hidden; the same locate gave error 5 while it
  // was shown.
  EXPECT_EQ(errorNumberOf([&] { m.locate(25, 1); }), 0);
}

TEST(MachineKeyboard, DownArrowReadsAsNulAndScanCode) {
  HeadlessMachine h;
  h.display->feedScript("<Down>");
  h.machine->waitUntilKeyAvailable();
  // The length is given because the string starts with a NUL, which would otherwise end it at
  // once. Both bytes come in a single read, so the next one is empty.
  EXPECT_EQ(h.machine->inkey(), std::string("\0\x50", 2));
  EXPECT_EQ(h.machine->inkey(), "");
}

TEST(MachineKeyboard, UntrappedLabelledF1TypesItsLabelOneCharacterPerRead) {
  HeadlessMachine h;
  auto& m = *h.machine;
  m.setSoftKeyLabel(1, cp866("Помощь"));
  h.display->feedScript("<F1>");
  m.waitUntilKeyAvailable();
  const std::string label = cp866("Помощь");
  for (std::size_t i = 0; i < label.size(); ++i) {
    // One key press stays available until the last letter of its label has been read.
    EXPECT_TRUE(m.keyAvailable()) << "before read " << i;
    EXPECT_EQ(m.inkey(), std::string(1, label[i]));
  }
  EXPECT_FALSE(m.keyAvailable());
}

TEST(MachineKeyboard, UnlabelledF1ComesBackAsScanCode59) {
  HeadlessMachine h;
  h.display->feedScript("<F1>");
  h.machine->waitUntilKeyAvailable();
  EXPECT_EQ(h.machine->inkey(), std::string("\0\x3b", 2));
}

TEST(MachineKeyboard, TrappedF1RunsTheHandlerOnceAndNeverReachesTheRead) {
  HeadlessMachine h;
  auto& m = *h.machine;
  m.setSoftKeyLabel(1, cp866("Помощь"));
  int calls = 0;
  std::string seenInHandler;
  // The handler runs inside the wait below. It feeds a second F1 to see that it types the label
  // instead of calling the handler again, then feeds "a" as the key that the outer wait is to
  // find.
  m.enableKeyTrap(1, [&] {
    ++calls;
    // Trapping is suspended while the handler runs: F1 types its label here.
    h.display->feedScript("<F1>");
    m.waitUntilKeyAvailable();
    while (m.keyAvailable()) seenInHandler += m.inkey();
    h.display->feedScript("a");
  });
  h.display->feedScript("<F1>");
  m.waitUntilKeyAvailable();
  EXPECT_EQ(m.inkey(), "a");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenInHandler, cp866("Помощь"));
}

TEST(MachineKeyboard, WaitingReadGivesZeroForAnExtendedKey) {
  HeadlessMachine h;
  h.display->feedScript("<Up> x");
  // Unlike inkey, this read gives one byte per key: Up is a bare zero without its scan code, and x
  // is the second key.
  EXPECT_EQ(h.machine->waitKeys(2), std::string("\0x", 2));
}

TEST(MachineKeyboard, CtrlBreakEndsTheProgramInAKeyWait) {
  HeadlessMachine h;
  h.display->feedEvent(InputEvent{InputEvent::Kind::CtrlBreak, {}});
  h.display->feedScript("a");
  EXPECT_THROW(h.machine->waitKeys(1), ProgramEnd);
  // The break was queued ahead of the "a", so one token left over shows that the wait stopped at
  // the break.
  EXPECT_EQ(h.display->pendingTokens(), 1u) << "the key after the break is never read";
}

TEST(MachineKeyboard, LineInputEditsAndTakesTheFirstField) {
  struct Case {
    const char* keys;
    const char* field;
  };
  // Blanks in a script only separate tokens; a typed space is written <Space>. After "abx" and
  // Left, c takes the place of x, since inserting would give "abcx". Leading spaces are dropped,
  // and a comma ends the field unless it is quoted.
  const Case cases[] = {
      {"abc <Enter>", "abc"},
      {"abx <Bksp> c <Enter>", "abc"},
      {"abx <Left> c <Enter>", "abc"},
      {"junk <Esc> ok <Enter>", "ok"},
      {"<Space> <Space> name.dat <Enter>", "name.dat"},
      {"a,b <Enter>", "a"},
      {"\"a,b\" <Enter>", "a,b"},
      {"<Enter>", ""},
  };
  for (const Case& c : cases) {
    HeadlessMachine h;
    h.display->feedScript(c.keys);
    EXPECT_EQ(h.machine->lineInput("Name"), c.field) << c.keys;
  }
}

TEST(MachineKeyboard, LineInputShowsPromptEchoAndMovesToTheNextLine) {
  HeadlessMachine h;
  h.display->feedScript("ab <Enter>");
  h.machine->lineInput(cp866("Имя"));
  // The question mark and the space after it are added by lineInput; the prompt passed in has
  // neither.
  EXPECT_EQ(h.rowText(1, 1, 8), "Имя? ab ");
  EXPECT_EQ(h.machine->cursor().row, 2);
  EXPECT_EQ(h.machine->cursor().column, 1);
}

TEST(MachineControl, KeysExhaustedEndTheRunWithStatusThree) {
  HeadlessMachine h;
  try {
    h.machine->waitKeys(1);
    FAIL() << "no keys were scripted";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 3);
  }
}

TEST(MachineControl, TimedWaitTakesNoScriptedKeys) {
  HeadlessMachine h;
  h.display->feedScript("z");
  h.machine->sleepSeconds(1);
  EXPECT_EQ(h.display->pendingTokens(), 1u) << "a timed wait is not a key wait";
}

TEST(MachineControl, RuntimeErrorReportInLightGreyOnANewLine) {
  HeadlessMachine h;
  auto& m = *h.machine;
  // Black on black is set first, so a report in the current colour would fail the attribute check.
  // The text before it has no line end, so the report has to move to row 2 by itself.
  m.color(0, 0);
  m.print("abc", false);
  m.reportRuntimeError(53);
  EXPECT_EQ(h.rowText(2, 1, 22), "Error 53  at pgm-ctr: ");
  EXPECT_EQ(m.attrAt(2, 1), 0x07);
}

TEST(MachineGraphics, DrawingOnTheTextScreenIsErrorFive) {
  HeadlessMachine h;
  // A new machine is in text mode, so no screen call is needed before these.
  EXPECT_EQ(errorNumberOf([&] { h.machine->pset(1, 1, 1); }), 5);
  EXPECT_EQ(errorNumberOf([&] { h.machine->line(1, 1, 2, 2, 1); }), 5);
  EXPECT_EQ(errorNumberOf([&] { h.machine->draw("c14 u1"); }), 5);
}

// A step boundary presents the screen only when something a display shows has
// changed since it last presented it: a loop that looks for keys in front of a
// screen that stands still costs the display nothing, and no change of any
// kind is left unshown.
TEST(MachineControl, AStepPresentsTheScreenOnlyWhenItChanged) {
  struct Change {
    const char* what;
    int mode;  // the screen mode it happens in
    std::function<void(stabcrit::platform::Machine&)> make;
  };
  // The direct writes into text memory and the graphics screen bypass the machine's own printing
  // and drawing calls, so a flag set only in those calls would miss them.
  const std::vector<Change> changes = {
      {"print", 0, [](auto& m) { m.print("x", false); }},
      {"a cell written into text memory", 0, [](auto& m) { m.textMemory()[0] = 'Q'; }},
      {"an attribute written into text memory", 0, [](auto& m) { m.textMemory()[1] = 0x1E; }},
      {"locate", 0, [](auto& m) { m.locate(5, 7); }},
      {"cursor hidden", 0, [](auto& m) { m.setCursorVisible(false); }},
      {"cursor shape", 0, [](auto& m) { m.setCursorShape(0, 7); }},
      {"border colour", 0, [](auto& m) { m.color(std::nullopt, std::nullopt, 3); }},
      {"cls", 0, [](auto& m) { m.cls(); }},
      {"soft-key line", 0, [](auto& m) { m.showSoftKeyLine(); }},
      {"screen mode", 0, [](auto& m) { m.screen(9); }},
      {"pset", 9, [](auto& m) { m.pset(10, 10, 4); }},
      {"line", 9, [](auto& m) { m.line(0, 0, 50, 50, 2); }},
      {"draw", 9, [](auto& m) { m.draw("R10"); }},
      {"text on the graphics screen", 9, [](auto& m) { m.print("y", false); }},
      {"graphics background", 9, [](auto& m) { m.color(std::nullopt, 1); }},
      {"graphics screen drawn on directly", 9, [](auto& m) { m.graphics().point(3, 3, 5); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    HeadlessMachine h;
    auto& m = *h.machine;
    m.locate(2, 2);  // not where any case puts the cursor
    if (change.mode != 0) m.screen(change.mode);
    // Presents whatever the set-up above changed, so that the count taken next is a steady
    // baseline.
    m.step();
    const int shown = h.display->framesPresented();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(m.keyAvailable());
    EXPECT_EQ(h.display->framesPresented(), shown) << "nothing changed, yet a frame was presented";
    change.make(m);
    m.step();
    EXPECT_EQ(h.display->framesPresented(), shown + 1);
    // A second step adds no frame: the change counts as shown once it has been presented.
    m.step();
    EXPECT_EQ(h.display->framesPresented(), shown + 1);
  }
}
