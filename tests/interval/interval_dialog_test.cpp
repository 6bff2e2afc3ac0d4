/*
 * Runs the two forms of the interval dialog on a headless machine and checks the window, the three
 * fields, the decoded values, work1.bas and the restored screen. The fixture fills the screen with
 * a pattern and keeps a copy in `before`, to compare with once a form has closed. A Conversation
 * is loaded before the form is called; its turns check the screen while the form waits for a key
 * and then supply the keys. Each test therefore queues its input first, calls the form, and looks
 * at `variables` and the file afterwards.
 */
#include "interval/interval_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/conversation.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"

namespace stabcrit::interval {
namespace {

using platform::Machine;
using stabcrit::testing::cells;
using stabcrit::testing::Conversation;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

constexpr std::uint8_t WindowAttr = 0x1E;  // yellow on blue
constexpr std::uint8_t EditAttr = 0x70;
constexpr std::uint8_t NormalAttr = 0x0F;
constexpr std::uint8_t ShadowAttr = 0x00;

const char* const Title = "[ Вводим интервал изменения критического параметра ]";

// Fails naming the first cell of the run whose attribute differs.
::testing::AssertionResult attributesAre(const Machine& machine, int row, int column, int count, std::uint8_t attr) {
  for (int c = column; c < column + count; ++c) {
    if (machine.attrAt(row, c) != attr) {
      return ::testing::AssertionFailure() << "(" << row << ", " << c << ") has attribute "
                                           << int(machine.attrAt(row, c)) << ", expected " << int(attr);
    }
  }
  return ::testing::AssertionSuccess();
}

void expectField(const Machine& machine, int column, const std::string& shown, std::uint8_t attr) {
  EXPECT_EQ(cells(machine, 13, column, 6), shown) << "field at column " << column;
  EXPECT_TRUE(attributesAre(machine, 13, column, 6, attr)) << "field at column " << column;
}

class IntervalDialog : public stabcrit::testing::InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    input::InitKeyCodes(keys);
    // A screen to come back to: every cell different.
    Machine::TextMemory& memory = pc.machine->textMemory();
    // Cell 0 gets an a with attribute 1, cell 80 a c with attribute 81, so a restore that is off
    // by a column or a row is noticed. No attribute is 0, which keeps the pattern apart from the
    // shadow.
    for (int i = 0; i < Machine::Rows * Machine::Columns; ++i) {
      memory[i * 2] = static_cast<std::uint8_t>('a' + i % 26);
      memory[i * 2 + 1] = static_cast<std::uint8_t>(1 + i % 100);
    }
    before = memory;
  }

  HeadlessMachine pc;
  // Built on the machine inside `pc`, so `pc` must stay declared above it.
  toolbox::WindowStack windows{*pc.machine};
  input::KeyConstants keys;
  state::ProgramVariables variables;
  Machine::TextMemory before{};
};

using Form = void (*)(Machine&, toolbox::WindowStack&, const input::KeyConstants&, state::ProgramVariables&);

// One form of the dialog, three Enters: where its window stands, what each
// field shows while it is edited and after, and what the form leaves.
struct FormCase {
  const char* what;
  Form run;
  const char* previousXmin;         // XminText before: the own form starts from its defaults whatever it was
  int left;                         // the window's first column; the frame is 64 wide
  bool shadowLeft;                  // the shadow on the left (else on the right)
  const char* editing[3];           // each field as it opens
  const char* edited[3];            // and once Enter has left it
  int firstCursorColumn;            // the cursor in the first field
  float values[3];                  // Xmin, Xmax, Step afterwards
  const char* texts[3];             // XminText, XmaxText, StepText afterwards
  std::optional<std::string> head;  // work1.bas afterwards, or no such file
};

// The own form's first cursor column is 12: field column 10 plus two, for the 0 and the point. The
// example form opens an empty field, so its cursor stands at 10. The file shows single-precision
// values written out with more digits, which is why 6.28 appears there as 6.28000020980835.
const FormCase FormCases[] = {
    {"own function: the defaults, field by field, and work1.bas written",
     intervalDialogOwnFunction,
     "5",
     9,
     true,
     {"0.    ", "6.28  ", "0.01  "},
     {"0.    ", "6.28  ", "0.01  "},
     12,
     {0.0f, 6.28f, 0.01f},
     {"0", "628", "001"},
     "1 Xmin= 0\r\n2 Xmax= 6.28000020980835\r\n3 stp= 9.999999776482582E-003\r\n11 def fnu(x)=fna(X)\r\n"},
    {"examples: two columns further left, empty fields, no file",
     intervalDialogExample,
     "",
     7,
     false,
     {" .    ", " .    ", " .    "},
     {"      ", "      ", "      "},
     10,
     {0.0f, 0.0f, 0.0f},
     {"", "", ""},
     std::nullopt},
};

// The three field titles, at their places along the bottom border.
struct FieldTitle {
  int offset;  // from the window's first column
  const char* text;
};
constexpr FieldTitle FieldTitles[3] = {{2, "[ X min = ? ]"}, {25, "[ X max = ? ]"}, {51, "[ ШАГ = ? ]"}};
// Titles move with the window but fields do not: column 10 is one to the right of a window
// starting at 9 and three to the right of one starting at 7.
constexpr int FieldColumns[3] = {10, 31, 51};  // the same screen columns whichever window holds them

void expectWindow(const Machine& m, const FormCase& c, const Machine::TextMemory& before) {
  const int right = c.left + 63;
  EXPECT_EQ(m.charAt(12, c.left), 201);
  EXPECT_EQ(m.charAt(12, right), 187);
  EXPECT_EQ(m.charAt(14, c.left), 200);
  EXPECT_EQ(m.charAt(13, c.left), 186);
  EXPECT_TRUE(attributesAre(m, 12, c.left, 64, WindowAttr));
  // The shadow is shifted two columns from the frame. A window on columns 9 to 72 throws it left,
  // on 7 and 8 beside the frame and 7 to 70 below; one on 7 to 70 throws it right, on 71 and 72
  // beside and 9 to 72 below.
  const int side = c.shadowLeft ? c.left - 2 : right + 1;
  const int bottom = c.shadowLeft ? c.left - 2 : c.left + 2;
  EXPECT_TRUE(attributesAre(m, 13, side, 2, ShadowAttr));
  EXPECT_TRUE(attributesAre(m, 14, side, 2, ShadowAttr));
  EXPECT_TRUE(attributesAre(m, 15, bottom, 64, ShadowAttr));
  EXPECT_EQ(m.charAt(15, bottom + 64), before[Machine::cellOffset(15, bottom + 64)]) << "the shadow ends there";
  const std::string title = cp866(Title);
  // The size must be taken after the conversion, when each character is one byte and so one cell.
  // The 52 characters start at 9 + 31 - 26 = 14 in the own form.
  EXPECT_EQ(cells(m, 12, c.left + 31 - int(title.size()) / 2, int(title.size())), title);
}

TEST_F(IntervalDialog, EachFormShowsItsWindowAndFieldsAndLeavesItsResult) {
  for (const FormCase& c : FormCases) {
    SCOPED_TRACE(c.what);
    variables = state::ProgramVariables{};
    variables.XminText = c.previousXmin;
    // No row expects a 7, so a value the form fails to set is caught, even where the result should
    // be 0.
    variables.Xmin = variables.Xmax = variables.Step = 7;
    variables.TranslatedText = "fna(X)";
    // The rows share one directory, and the second expects no file after the first has written it.
    std::filesystem::remove("work1.bas");
    Conversation talk(pc);
    for (int field = 0; field < 3; ++field) {
      // The check runs later, inside c.run, when the loop variable is gone; hence `field` is
      // captured by value.
      talk.turn(
          [&, field](const Machine& m) {
            if (field == 0) {
              expectWindow(m, c, before);
              // Still 13 cells of plain double line: a title goes up when its field opens, not
              // together with the window.
              EXPECT_EQ(cells(m, 14, c.left + FieldTitles[1].offset, 13), std::string(13, char(205)))
                  << "no X max title yet";
              EXPECT_EQ(m.cursor().row, 13);
              EXPECT_EQ(m.cursor().column, c.firstCursorColumn);
              EXPECT_TRUE(m.cursor().visible);
              EXPECT_EQ(m.cursor().startLine, 7);
            } else {
              expectField(m, FieldColumns[field - 1], c.edited[field - 1], NormalAttr);
            }
            const std::string fieldTitle = cp866(FieldTitles[field].text);
            EXPECT_EQ(cells(m, 14, c.left + FieldTitles[field].offset, int(fieldTitle.size())), fieldTitle);
            expectField(m, FieldColumns[field], c.editing[field], EditAttr);
          },
          "<Enter>");
    }
    c.run(*pc.machine, windows, keys, variables);
    // Without this, a form that asked for fewer keys could pass with some of the queued checks
    // never run.
    EXPECT_TRUE(talk.finished());

    EXPECT_EQ(variables.XminText, c.texts[0]);
    EXPECT_EQ(variables.XmaxText, c.texts[1]);
    EXPECT_EQ(variables.StepText, c.texts[2]);
    EXPECT_EQ(variables.Xmin, c.values[0]);
    EXPECT_EQ(variables.Xmax, c.values[1]);
    EXPECT_EQ(variables.Step, c.values[2]);
    if (c.head) EXPECT_EQ(fileBytes("work1.bas"), *c.head);
    else EXPECT_FALSE(std::filesystem::exists("work1.bas"));
    EXPECT_EQ(windows.depth(), 0);
    // The window and its shadow are gone; the fields were drawn inside it.
    EXPECT_TRUE(pc.machine->textMemory() == before);
  }
}
TEST_F(IntervalDialog, OwnFunctionFormWritesWhatWasTyped) {
  Conversation talk(pc);
  // The edits start from the defaults 0, 628 and 001. In the last field one Backspace and a 5 turn
  // 001 into 005, which decodes to 0.05.
  talk.keys("<Bksp> 1 <Enter>").keys("<Bksp> <Bksp> <Bksp> 2 <Enter>").keys("<Bksp> 5 <Enter>");
  intervalDialogOwnFunction(*pc.machine, windows, keys, variables);
  EXPECT_EQ(variables.Xmin, 1.0f);
  EXPECT_EQ(variables.Xmax, 2.0f);
  EXPECT_EQ(variables.Step, 0.05f);
  // 24 bytes cover two lines of 11 and the "3 ", stopping short of the step's long decimal
  // expansion.
  EXPECT_EQ(fileBytes("work1.bas").substr(0, 24), "1 Xmin= 1\r\n2 Xmax= 2\r\n3 ");
}

TEST_F(IntervalDialog, ExampleFormShowsTheLastTextsAgainAndTheOwnFormResetsThem) {
  Conversation talk(pc);
  talk.keys("1 <Enter>").keys("15 <Enter>").keys("001 <Enter>");
  intervalDialogExample(*pc.machine, windows, keys, variables);
  EXPECT_EQ(variables.Xmin, 1.0f);
  EXPECT_EQ(variables.Xmax, 1.5f);
  EXPECT_EQ(variables.Step, 0.01f);

  // The same `variables` go in again, so each field opens with the text typed last time; 15 comes
  // back as 1.5.
  talk.turn([&](const Machine& m) { expectField(m, 10, "1.    ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 31, "1.5   ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 51, "0.01  ", EditAttr); }, "<Bksp> 2 <Enter>");
  intervalDialogExample(*pc.machine, windows, keys, variables);
  EXPECT_EQ(variables.StepText, "002");
  EXPECT_EQ(variables.Step, 0.02f);

  // The texts are now 1, 15 and 002, so the defaults expected here cannot be leftovers of the
  // example form.
  talk.turn([&](const Machine& m) { expectField(m, 10, "0.    ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 31, "6.28  ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 51, "0.01  ", EditAttr); }, "<Enter>");
  intervalDialogOwnFunction(*pc.machine, windows, keys, variables);
  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(variables.Xmax, 6.28f);
}

}  // namespace
}  // namespace stabcrit::interval
