/*
 * Edits one screen field through a mask, in which "#" is a slot for a typed character and anything
 * else is a fixed literal. EditFieldCore shows the field, runs the key loop and redraws the
 * result, passing one EditState along. ShowField must come first, because it sets the length and
 * cursor that the key loop then keeps in step with fieldText. Typing puts only the keys into
 * fieldText, not the literals passed on the way.
 */
#include "input/edit_field.h"

#include <algorithm>

#include "input/field_key_reader.h"

namespace stabcrit::input {
namespace {

constexpr char Slot = '#';

// Mask character of field position k (1-based). A mask shorter than the field
// reads as blank literals beyond its end.
char maskAt(const FieldLayout& field, int k) {
  return k >= 1 && k <= static_cast<int>(field.mask.size()) ? field.mask[k - 1] : ' ';
}

bool isSlot(const FieldLayout& field, int k) { return maskAt(field, k) == Slot; }

// This is the number of characters the field can take: mask "##.##" with width 5 gives 4.
int slotCount(const FieldLayout& field) {
  int slots = 0;
  for (int k = 1; k <= field.width; ++k) slots += isSlot(field, k) ? 1 : 0;
  return slots;
}

void printAt(platform::Machine& machine, int row, int column, std::string_view text) {
  machine.locate(row, column);
  machine.print(text, false);
}

void placeCursor(platform::Machine& machine, const FieldLayout& field, const EditState& state) {
  machine.locate(field.row, state.cursorColumn);
}

// Literals passed before the cursor when `length` characters are typed.
int literalsBeforeCursor(const FieldLayout& field, int length) {
  // A literal counts as soon as the slots before it are full. With mask "##.##", length 1 gives 0
  // and length 2 gives 1, so the cursor then stands after the dot.
  int slotsSeen = 0;
  int literals = 0;
  for (int k = 1; k <= field.width; ++k) {
    if (isSlot(field, k)) {
      ++slotsSeen;
    } else if (length >= slotsSeen) {
      ++literals;
    }
  }
  return literals;
}

// cursorIndex is the number of field positions left of the cursor. With mask "##.##" and "12"
// shown, it is 3: the dot is stepped over (2), then the slot of the "2" (1), and a blank is
// printed there. Nothing happens when the text is empty or only a leading literal is left of the
// cursor.
void backspace(platform::Machine& machine, const FieldLayout& field, std::string& fieldText, EditState& state) {
  if (state.length == 0) return;
  if (state.cursorIndex == 1 && !isSlot(field, 1)) return;
  --state.length;
  fieldText.pop_back();
  // The position just left of the cursor is a literal: step back over it first.
  if (state.cursorIndex >= 1 && !isSlot(field, state.cursorIndex)) {
    --state.cursorIndex;
    --state.cursorColumn;
  }
  --state.cursorColumn;
  if (state.cursorIndex >= 1) --state.cursorIndex;
  printAt(machine, field.row, state.cursorColumn, " ");
  placeCursor(machine, field, state);
}

void typeKey(platform::Machine& machine, const FieldLayout& field, const std::string& key, std::string& fieldText,
             EditState& state) {
  // A full field beeps and keeps its text; there is no overwriting.
  if (state.length + 1 > slotCount(field)) {
    machine.beep();
    return;
  }
  ++state.length;
  // The key must be a single character, since length, column and index each grow by one and
  // backspace removes one character.
  fieldText += key;
  // Only one literal is stepped over, and only before a character is placed.
  if (!isSlot(field, state.cursorIndex + 1)) {
    ++state.cursorIndex;
    ++state.cursorColumn;
  }
  printAt(machine, field.row, state.cursorColumn, key);
  ++state.cursorColumn;
  ++state.cursorIndex;
}

}  // namespace

void SetEditColours(platform::Machine& machine) { machine.color(0, 15); }

void SetNormalColours(platform::Machine& machine) { machine.color(15, 0); }

void ShowField(platform::Machine& machine, FieldLayout& field, const std::string& fieldText, EditState& state) {
  state.length = static_cast<int>(fieldText.size());
  // A one-character mask is short for a longer one: "#" with width 5 becomes "#####". The layout
  // itself is changed, so typing and the final redraw use the full mask too. The max keeps a width
  // of 0 from giving a negative count.
  if (field.mask.size() == 1) field.mask.append(static_cast<std::size_t>(std::max(field.width - 1, 0)), Slot);
  machine.locate(field.row, field.column);
  std::size_t shown = 0;
  for (int k = 1; k <= field.width; ++k) {
    char ch = maskAt(field, k);
    if (ch == Slot) ch = shown < fieldText.size() ? fieldText[shown++] : ' ';
    machine.print(std::string_view(&ch, 1), false);
  }
  const int literals = literalsBeforeCursor(field, state.length);
  // Literals and typed characters together are the positions already passed; the column is the
  // same distance from the field's start.
  state.cursorIndex = literals + state.length;
  state.cursorColumn = field.column + literals + state.length;
  placeCursor(machine, field, state);
}

void EditFieldKeys(platform::Machine& machine, const KeyConstants& keys, std::string_view exitKeys,
                   std::string_view kindLetter, const FieldLayout& field, std::string& fieldText, std::string& lastKey,
                   EditState& state) {
  for (;;) {
    std::string key;
    int ended = 0;
    ReadFieldKey(machine, keys, lastKey, key, ended, exitKeys, kindLetter);
    // The key that ends the editing leaves the loop here and is not added to the text.
    if (ended == 1) break;
    if (key == keys.KeyBackspace) {
      backspace(machine, field, fieldText, state);
    } else {
      typeKey(machine, field, key, fieldText, state);
    }
  }
  // Switched back before the caller redraws, so the finished field appears in the normal colours.
  SetNormalColours(machine);
}

void RedrawField(platform::Machine& machine, const FieldLayout& field, const std::string& fieldText,
                 const EditState& state) {
  machine.locate(field.row, state.startColumn);
  std::size_t shown = 0;
  for (int k = 1; k <= field.width; ++k) {
    char ch = ' ';
    // With an empty text the literals are left out as well, so the field turns blank. With mask
    // "##.##", the text "1" shows as "1 ." and two blanks.
    if (!isSlot(field, k) && !fieldText.empty()) {
      ch = maskAt(field, k);
    } else if (shown < fieldText.size()) {
      ch = fieldText[shown++];
    }
    machine.print(std::string_view(&ch, 1), false);
  }
}

void EditFieldCore(platform::Machine& machine, const KeyConstants& keys, std::string_view exitKeys, FieldLayout& field,
                   std::string& fieldText, std::string& lastKey, std::string_view kindLetter) {
  EditState state;
  // RedrawField starts from this column, and ShowField does not set it.
  state.startColumn = field.column;
  SetEditColours(machine);
  ShowField(machine, field, fieldText, state);
  EditFieldKeys(machine, keys, exitKeys, kindLetter, field, fieldText, lastKey, state);
  RedrawField(machine, field, fieldText, state);
}

void EditField(platform::Machine& machine, const KeyConstants& keys, std::string_view exitKeys, int width, int column,
               int row, std::string_view mask, std::string& fieldText, std::string& lastKey, int kind) {
  // Kind 1 selects "N"; every other value selects "C".
  const std::string_view kindLetter = kind == 1 ? "N" : "C";
  // The mask is copied, so extending it in ShowField does not reach the caller.
  FieldLayout field{width, column, row, std::string(mask)};
  EditFieldCore(machine, keys, exitKeys, field, fieldText, lastKey, kindLetter);
}

}  // namespace stabcrit::input
