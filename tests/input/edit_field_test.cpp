/*
 * Checks EditField on a headless machine: what the field shows during an edit, what it leaves on
 * the screen, and which text and last key it hands back. All but the character-field test go
 * through FieldEdit, which feeds some keys, copies the screen when the editor has used them up,
 * and only then feeds the key meant to end the edit. So `waiting` describes the field in mid-edit,
 * while reading the machine after run() describes it once the edit is over.
 */
#include "input/edit_field.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_machine.h"

namespace stabcrit::input {
namespace {

using stabcrit::testing::HeadlessMachine;

constexpr int Row = 13;
constexpr int Column = 10;
constexpr int Width = 6;
constexpr std::uint8_t EditAttr = 0x70;    // black on light grey
constexpr std::uint8_t NormalAttr = 0x0F;  // bright white on black

// The six cells of the field as text, and their attributes.
std::string fieldCells(const platform::Machine& machine) {
  std::string cells;
  for (int c = Column; c < Column + Width; ++c) cells += static_cast<char>(machine.charAt(Row, c));
  return cells;
}

std::string fieldAttributes(const platform::Machine& machine) {
  std::string attrs;
  for (int c = Column; c < Column + Width; ++c) attrs += static_cast<char>(machine.attrAt(Row, c));
  return attrs;
}

// Copied out in mid-edit, because EditField redraws the field as it ends and the machine then no
// longer shows this state.
struct Snapshot {
  std::string cells;
  std::string attributes;
  int cursorRow = 0;
  int cursorColumn = 0;
};

// Runs one edit of the interval field "#.####": `typed` is fed first; when the
// editor next waits for a key the screen is captured and `finish` is fed.
struct FieldEdit {
  FieldEdit() { InitKeyCodes(keys); }

  // The defaults give a numeric field (`kind` 1) that ends on Enter. `text` goes in as the
  // starting content and comes back edited, so set it before the call.
  void run(const std::string& typed, const char* finish = "<Enter>", std::string exitKeys = "\r", int kind = 1) {
    pc.display->feedScript(typed);
    // `captured` lives in the mutable lambda and lets only the first wait take the snapshot and
    // feed `finish`. Without it, a key that failed to end the edit would be fed again at the next
    // wait and the snapshot overwritten.
    pc.display->setWaitHandler([this, finish, captured = false](const platform::Machine& machine) mutable {
      if (captured) return;
      captured = true;
      waiting = {fieldCells(machine), fieldAttributes(machine), machine.cursor().row, machine.cursor().column};
      pc.display->feedScript(finish);
    });
    EditField(*pc.machine, keys, exitKeys, Width, Column, Row, "#.####", text, lastKey, kind);
  }

  HeadlessMachine pc;
  KeyConstants keys;
  std::string text;
  std::string lastKey;
  Snapshot waiting;
};

// The texts hold digits alone; the point comes from the mask, so "628" is shown as "6.28  ".
struct CursorCase {
  const char* given;  // field text on entry
  const char* typed;
  const char* shown;   // the field while the editor waits for the next key
  int cursorPosition;  // 1-based field position of the cursor then
  const char* text;    // field text after Enter
  int bells;
};

class EditFieldCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(EditFieldCursor, ShowsTextAndCursorAsTyped) {
  const CursorCase& c = GetParam();
  FieldEdit edit;
  edit.text = c.given;
  edit.run(c.typed);
  const std::string label = std::string("given \"") + c.given + "\", typed \"" + c.typed + "\"";
  EXPECT_EQ(edit.waiting.cells, c.shown) << label;
  EXPECT_EQ(edit.waiting.cursorRow, Row) << label;
  // Position 1 is column 10, so a full field, at position 7, has its cursor at column 16, one past
  // its last cell.
  EXPECT_EQ(edit.waiting.cursorColumn, Column + c.cursorPosition - 1) << label;
  EXPECT_EQ(edit.text, c.text) << label;
  EXPECT_EQ(edit.pc.display->bellCount(), c.bells) << label;
}

// Typing 6 leaves the cursor on the point (position 2), but opening with 6, or backspacing to it,
// puts the cursor beyond the point (3). The mask has room for five digits; each further one is
// dropped with a bell, so 1234567 keeps 12345 and rings twice. Keys a numeric field does not take,
// and Backspace in an empty one, stay silent.
INSTANTIATE_TEST_SUITE_P(
    Table, EditFieldCursor,
    ::testing::Values(CursorCase{"", "", " .    ", 1, "", 0}, CursorCase{"", "6", "6.    ", 2, "6", 0},
                      CursorCase{"", "6 2", "6.2   ", 4, "62", 0}, CursorCase{"", "628", "6.28  ", 5, "628", 0},
                      CursorCase{"", "12345", "1.2345", 7, "12345", 0}, CursorCase{"6", "", "6.    ", 3, "6", 0},
                      CursorCase{"628", "", "6.28  ", 5, "628", 0}, CursorCase{"12345", "", "1.2345", 7, "12345", 0},
                      CursorCase{"6", "<Bksp>", " .    ", 1, "", 0}, CursorCase{"", "6 <Bksp>", " .    ", 1, "", 0},
                      CursorCase{"", "6 2 <Bksp>", "6.    ", 3, "6", 0},
                      CursorCase{"", "6 2 <Bksp> 9", "6.9   ", 4, "69", 0},
                      CursorCase{"628", "<Bksp> <Bksp> <Bksp>", " .    ", 1, "", 0},
                      CursorCase{"", "<Bksp>", " .    ", 1, "", 0}, CursorCase{"12345", "6", "1.2345", 7, "12345", 1},
                      CursorCase{"", "1234567", "1.2345", 7, "12345", 2},
                      CursorCase{"", ". a <Esc> <Up> <Left> <Space> 4", "4.    ", 2, "4", 0}));

TEST(EditField, EditsInBlackOnLightGreyThenRedrawsInBrightWhiteOnBlack) {
  FieldEdit edit;
  edit.run("628");
  EXPECT_EQ(edit.waiting.attributes, std::string(Width, static_cast<char>(EditAttr)));
  EXPECT_EQ(fieldCells(*edit.pc.machine), "6.28  ");
  EXPECT_EQ(fieldAttributes(*edit.pc.machine), std::string(Width, static_cast<char>(NormalAttr)));
  EXPECT_EQ(edit.pc.machine->currentAttribute(), NormalAttr);
  EXPECT_EQ(edit.lastKey, "\r");
  EXPECT_EQ(edit.pc.machine->cursor().row, Row);
  EXPECT_EQ(edit.pc.machine->cursor().column, Column + Width) << "the cursor stands just right of the field";
}

TEST(EditField, ShowsTheLiteralsOfAnEmptyFieldButRedrawsItWithoutThem) {
  FieldEdit edit;
  edit.run("");
  EXPECT_EQ(edit.waiting.cells, " .    ");
  EXPECT_EQ(edit.waiting.attributes, std::string(Width, static_cast<char>(EditAttr)));
  EXPECT_EQ(fieldCells(*edit.pc.machine), "      ");
  EXPECT_EQ(fieldAttributes(*edit.pc.machine), std::string(Width, static_cast<char>(NormalAttr)));
}

TEST(EditField, EndsOnlyOnAnExitKey) {
  FieldEdit edit;
  // Enter is no exit key here and a numeric field does not take it either.
  edit.run("5 <Enter> 7", "<Up>", "H");
  EXPECT_EQ(edit.text, "57");
  EXPECT_EQ(edit.lastKey, "H");
  EXPECT_EQ(fieldCells(*edit.pc.machine), "5.7   ");
}

TEST(EditField, KeepsTheColoursATrapHandlerLeftForLaterEchoes) {
  FieldEdit edit;
  constexpr std::uint8_t YellowOnBlue = 0x1E;
  edit.pc.machine->enableKeyTrap(1, [&] { edit.pc.machine->color(14, 1); });
  edit.run("1 <F1> 6 2 <Bksp>");
  // The 1 was echoed before F1, the 6 (index 2) and the 2 (index 3) after it; Backspace then
  // blanks index 3 in the handler's colours. Nothing was typed at index 4.
  EXPECT_EQ(edit.waiting.cells, "1.6   ");
  EXPECT_EQ(edit.waiting.attributes[0], static_cast<char>(EditAttr)) << "typed before the handler ran";
  EXPECT_EQ(edit.waiting.attributes[2], static_cast<char>(YellowOnBlue)) << "typed after it";
  EXPECT_EQ(edit.waiting.attributes[3], static_cast<char>(YellowOnBlue)) << "the blank of Backspace";
  EXPECT_EQ(edit.waiting.attributes[4], static_cast<char>(EditAttr));
  EXPECT_EQ(edit.waiting.cursorColumn, Column + 3);
  EXPECT_EQ(fieldAttributes(*edit.pc.machine), std::string(Width, static_cast<char>(NormalAttr)));
}

TEST(EditField, ACharacterFieldTakesEveryKeyAndExtendsAOneCharacterMask) {
  HeadlessMachine pc;
  KeyConstants keys;
  InitKeyCodes(keys);
  std::string text = "a";
  std::string lastKey;
  pc.display->feedScript("b . <Enter> <Esc>");
  // Four cells from column 5 of row 3, all served by the one "#". Only typed keys are upper-cased:
  // the given a stays small while b becomes B.
  EditField(*pc.machine, keys, "\x1b", 4, 5, 3, "#", text, lastKey, 0);
  EXPECT_EQ(text, "aB.\r");
  EXPECT_EQ(lastKey, "\x1b");
  // The fourth cell belongs to the carriage return, whose appearance is not checked.
  EXPECT_EQ(pc.rowText(3, 5, 4).substr(0, 3), "aB.");
}

}  // namespace
}  // namespace stabcrit::input
