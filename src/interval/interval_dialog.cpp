/*
 * Asks for the interval in a window and turns three typed texts into numbers. Both dialogs ready
 * the cursor, open the window and edit Xmin, Xmax and the step in that order, each until Enter.
 * The texts live in the shared ProgramVariables, where decodeInterval reads them once editing is
 * over. The own-function dialog presets them and also writes the work program's head, while the
 * example dialog starts from whatever they already hold.
 */
#include "interval/interval_dialog.h"

#include <string>

#include "code_page/code_page.h"
#include "input/edit_field.h"
#include "interval/field_value.h"
#include "toolbox/screen_primitives.h"
#include "work_program/work_program_head.h"

namespace stabcrit::interval {
namespace {

constexpr int FieldRow = 13;
// Equals the length of the mask: five "#" positions and the literal point, so a field takes at
// most five digits.
constexpr int FieldWidth = 6;
constexpr std::string_view FieldMask = "#.####";
constexpr int NumericField = 1;
constexpr int CursorStartLine = 7;

struct WindowPlace {
  int column;
  int shadow;
};
constexpr WindowPlace OwnFunctionWindow{9, 1};  // shadow on the left
constexpr WindowPlace ExampleWindow{7, 2};      // shadow on the right

void prepareCursor(platform::Machine& machine) {
  machine.locate(1, 1);
  machine.setCursorVisible(true);
  machine.setCursorShape(CursorStartLine, std::nullopt);
}

void openIntervalWindow(toolbox::WindowStack& windows, WindowPlace place) {
  constexpr int NoGrowing = 2;
  windows.WOPEN(12, place.column, 3, 64, toolbox::COLORATTR(14, 1), 2, place.shadow, NoGrowing);
  windows.WTITLE(2, platform::utf8ToCp866("[ Вводим интервал изменения критического параметра ]"));
}

void editIntervalField(platform::Machine& machine, const input::KeyConstants& keys, const std::string& exitKeys,
                       int column, std::string& fieldText) {
  std::string lastKey;  // only Enter can end these fields
  input::EditField(machine, keys, exitKeys, FieldWidth, column, FieldRow, FieldMask, fieldText, lastKey, NumericField);
}

// The three titles and fields; the fields keep their screen columns whichever
// window holds them.
void editIntervalFields(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                        const std::string& exitKeys, state::ProgramVariables& variables) {
  windows.WTITLE(4, "[ X min = ? ]");
  editIntervalField(machine, keys, exitKeys, 10, variables.XminText);
  windows.WTITLE(5, "[ X max = ? ]");
  editIntervalField(machine, keys, exitKeys, 31, variables.XmaxText);
  windows.WTITLE(6, platform::utf8ToCp866("[ ШАГ = ? ]"));
  editIntervalField(machine, keys, exitKeys, 51, variables.StepText);
}

}  // namespace

void intervalDialogOwnFunction(platform::Machine& machine, toolbox::WindowStack& windows,
                               const input::KeyConstants& keys, state::ProgramVariables& variables) {
  // With Enter as the sole exit key, the numeric field swallows Esc, and the user has to pass
  // through all three fields.
  const std::string exitKeys = keys.KeyEnter;
  prepareCursor(machine);
  openIntervalWindow(windows, OwnFunctionWindow);
  variables.XminText = "0";
  variables.XmaxText = "628";
  variables.StepText = "001";
  editIntervalFields(machine, windows, keys, exitKeys, variables);
  // Has to come after the edits and before the head is written, since the head takes the decoded
  // numbers.
  decodeInterval(variables);
  work_program::writeWorkProgramHead(machine, variables);
  windows.WCLOSE();
}

void intervalDialogExample(platform::Machine& machine, toolbox::WindowStack& windows, const input::KeyConstants& keys,
                           state::ProgramVariables& variables) {
  const std::string exitKeys = keys.KeyEnter;
  prepareCursor(machine);
  openIntervalWindow(windows, ExampleWindow);
  // Edits the stored texts in place, so they reappear next time; a field left empty decodes to 0.
  editIntervalFields(machine, windows, keys, exitKeys, variables);
  windows.WCLOSE();
  decodeInterval(variables);
}

}  // namespace stabcrit::interval
