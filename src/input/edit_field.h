#pragma once
// The masked edit field: the user types the contents of one fixed-width field
// at a fixed screen position. In the mask "#" marks a position that takes a
// typed character; every other mask character is a literal shown in place and
// stepped over by the cursor. The field text holds only the typed characters.
#include <string>
#include <string_view>

#include "input/key_constants.h"
#include "platform/machine/machine.h"

namespace stabcrit::input {

// Edits the field of `width` positions at (row, column) until a key of
// `exitKeys` is pressed. `kind` 1 is a numeric field (digits and Backspace
// only), any other value a character field. `fieldText` is shown first and
// updated in place; it must not hold more characters than the mask has "#"
// positions. On return `lastKey` is the exit key (an extended key as its
// scan-code character), the printing colours are bright white on black and the
// cursor stands just right of the field.
void EditField(platform::Machine& machine, const KeyConstants& keys, std::string_view exitKeys, int width, int column,
               int row, std::string_view mask, std::string& fieldText, std::string& lastKey, int kind);

// --- the steps of EditField, in calling order ---------------------------------

struct FieldLayout {
  int width = 0;
  int column = 0;
  int row = 0;
  std::string mask;
};

// Kept during one call only.
struct EditState {
  int length = 0;        // characters of the field text
  int cursorIndex = 0;   // field positions left of the cursor
  int cursorColumn = 0;  // screen column of the cursor
  int startColumn = 0;   // the field's column, for the final redraw
};

// Black on light grey. Set once per edit: a trap handler that changes the
// colours while the editor waits leaves its colours for the later echoes.
void SetEditColours(platform::Machine& machine);
// Bright white on black.
void SetNormalColours(platform::Machine& machine);
// Draws mask and text in the current colours (literals even for an empty text)
// and puts the cursor after the last typed character. A one-character mask is
// first extended with "#" to the full width.
void ShowField(platform::Machine& machine, FieldLayout& field, const std::string& fieldText, EditState& state);
// Reads keys until an exit key: Backspace removes the last character, any
// other accepted key is appended (a beep when the field is full). Sets the
// normal colours at its end.
void EditFieldKeys(platform::Machine& machine, const KeyConstants& keys, std::string_view exitKeys,
                   std::string_view kindLetter, const FieldLayout& field, std::string& fieldText, std::string& lastKey,
                   EditState& state);
// Draws the field again in the current colours; an empty field as blanks only,
// without its literals.
void RedrawField(platform::Machine& machine, const FieldLayout& field, const std::string& fieldText,
                 const EditState& state);
// The four steps above for the kind letter "N" or "C".
void EditFieldCore(platform::Machine& machine, const KeyConstants& keys, std::string_view exitKeys, FieldLayout& field,
                   std::string& fieldText, std::string& lastKey, std::string_view kindLetter);

}  // namespace stabcrit::input
