#include "interval/interval_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "search/conversation.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"

namespace stabcrit::interval {
namespace {

using platform::Machine;
using stabcrit::testing::Conversation;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

constexpr std::uint8_t WindowAttr = 0x1E;  // yellow on blue
constexpr std::uint8_t EditAttr = 0x70;
constexpr std::uint8_t NormalAttr = 0x0F;
constexpr std::uint8_t ShadowAttr = 0x00;

const char* const Title = "[ Вводим интервал изменения критического параметра ]";

std::string cells(const Machine& machine, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(machine.charAt(row, c));
  return text;
}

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
    for (int i = 0; i < Machine::Rows * Machine::Columns; ++i) {
      memory[i * 2] = static_cast<std::uint8_t>('a' + i % 26);
      memory[i * 2 + 1] = static_cast<std::uint8_t>(1 + i % 100);
    }
    before = memory;
  }

  HeadlessMachine pc;
  toolbox::WindowStack windows{*pc.machine};
  input::KeyConstants keys;
  state::ProgramVariables variables;
  Machine::TextMemory before{};
};

TEST_F(IntervalDialog, OwnFunctionFormEditsTheDefaultsFieldByFieldAndWritesTheHead) {
  variables.XminText = "5";  // a previous dialog's texts are not kept
  variables.TranslatedText = "fna(X)";
  Conversation talk(pc);
  talk.turn(
          [&](const Machine& m) {
            // The window: frame from (12, 9), 3 rows by 64 columns, shadow on the left.
            EXPECT_EQ(m.charAt(12, 9), 201);
            EXPECT_EQ(m.charAt(12, 72), 187);
            EXPECT_EQ(m.charAt(14, 9), 200);
            EXPECT_EQ(m.charAt(13, 9), 186);
            EXPECT_TRUE(attributesAre(m, 12, 9, 64, WindowAttr));
            EXPECT_TRUE(attributesAre(m, 13, 7, 2, ShadowAttr));
            EXPECT_TRUE(attributesAre(m, 14, 7, 2, ShadowAttr));
            EXPECT_TRUE(attributesAre(m, 15, 7, 64, ShadowAttr));
            EXPECT_EQ(m.charAt(15, 71), before[Machine::cellOffset(15, 71)]) << "the shadow ends at column 70";
            const std::string title = cp866(Title);
            EXPECT_EQ(cells(m, 12, 40 - int(title.size()) / 2, int(title.size())), title);
            EXPECT_EQ(cells(m, 14, 11, 13), "[ X min = ? ]");
            EXPECT_EQ(cells(m, 14, 34, 13), std::string(13, char(205))) << "no X max title yet";
            expectField(m, 10, "0.    ", EditAttr);
            EXPECT_EQ(m.cursor().row, 13);
            EXPECT_EQ(m.cursor().column, 12);
            EXPECT_TRUE(m.cursor().visible);
            EXPECT_EQ(m.cursor().startLine, 7);
          },
          "<Enter>")
      .turn(
          [&](const Machine& m) {
            expectField(m, 10, "0.    ", NormalAttr);
            EXPECT_EQ(cells(m, 14, 34, 13), "[ X max = ? ]");
            expectField(m, 31, "6.28  ", EditAttr);
            EXPECT_EQ(m.cursor().column, 35);
          },
          "<Enter>")
      .turn(
          [&](const Machine& m) {
            expectField(m, 31, "6.28  ", NormalAttr);
            EXPECT_EQ(cells(m, 14, 60, 11), cp866("[ ШАГ = ? ]"));
            expectField(m, 51, "0.01  ", EditAttr);
          },
          "<Enter>");
  intervalDialogOwnFunction(*pc.machine, windows, keys, variables);
  EXPECT_TRUE(talk.finished());

  EXPECT_EQ(variables.XminText, "0");
  EXPECT_EQ(variables.XmaxText, "628");
  EXPECT_EQ(variables.StepText, "001");
  EXPECT_EQ(variables.Xmin, 0.0f);
  EXPECT_EQ(variables.Xmax, 6.28f);
  EXPECT_EQ(variables.Step, 0.01f);
  EXPECT_EQ(fileBytes("work1.bas"),
            "1 Xmin= 0\r\n2 Xmax= 6.28000020980835\r\n3 stp= 9.999999776482582E-003\r\n11 def fnu(x)=fna(X)\r\n");
  EXPECT_EQ(windows.depth(), 0);
  // The window and its shadow are gone; the fields were drawn inside it.
  EXPECT_TRUE(pc.machine->textMemory() == before);
}

TEST_F(IntervalDialog, OwnFunctionFormWritesWhatWasTyped) {
  Conversation talk(pc);
  talk.keys("<Bksp> 1 <Enter>").keys("<Bksp> <Bksp> <Bksp> 2 <Enter>").keys("<Bksp> 5 <Enter>");
  intervalDialogOwnFunction(*pc.machine, windows, keys, variables);
  EXPECT_EQ(variables.Xmin, 1.0f);
  EXPECT_EQ(variables.Xmax, 2.0f);
  EXPECT_EQ(variables.Step, 0.05f);
  EXPECT_EQ(fileBytes("work1.bas").substr(0, 24), "1 Xmin= 1\r\n2 Xmax= 2\r\n3 ");
}

TEST_F(IntervalDialog, ExampleFormStartsEmptyAndWritesNoFile) {
  Conversation talk(pc);
  talk.turn(
          [&](const Machine& m) {
            // Two columns further left, shadow on the right; the fields keep their columns.
            EXPECT_EQ(m.charAt(12, 7), 201);
            EXPECT_EQ(m.charAt(12, 70), 187);
            EXPECT_TRUE(attributesAre(m, 13, 71, 2, ShadowAttr));
            EXPECT_TRUE(attributesAre(m, 15, 9, 64, ShadowAttr));
            const std::string title = cp866(Title);
            EXPECT_EQ(cells(m, 12, 38 - int(title.size()) / 2, int(title.size())), title);
            EXPECT_EQ(cells(m, 14, 9, 13), "[ X min = ? ]");
            expectField(m, 10, " .    ", EditAttr);
            EXPECT_EQ(m.cursor().column, 10);
          },
          "<Enter>")
      .turn(
          [&](const Machine& m) {
            expectField(m, 10, "      ", NormalAttr);
            EXPECT_EQ(cells(m, 14, 32, 13), "[ X max = ? ]");
            expectField(m, 31, " .    ", EditAttr);
          },
          "<Enter>")
      .turn([&](const Machine& m) { EXPECT_EQ(cells(m, 14, 58, 11), cp866("[ ШАГ = ? ]")); }, "<Enter>");
  variables.Xmin = variables.Xmax = variables.Step = 7;
  intervalDialogExample(*pc.machine, windows, keys, variables);
  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(variables.Xmin, 0.0f);
  EXPECT_EQ(variables.Xmax, 0.0f);
  EXPECT_EQ(variables.Step, 0.0f);
  EXPECT_FALSE(std::filesystem::exists("work1.bas"));
  EXPECT_EQ(windows.depth(), 0);
  EXPECT_TRUE(pc.machine->textMemory() == before);
}

TEST_F(IntervalDialog, ExampleFormShowsTheLastTextsAgainAndTheOwnFormResetsThem) {
  Conversation talk(pc);
  talk.keys("1 <Enter>").keys("15 <Enter>").keys("001 <Enter>");
  intervalDialogExample(*pc.machine, windows, keys, variables);
  EXPECT_EQ(variables.Xmin, 1.0f);
  EXPECT_EQ(variables.Xmax, 1.5f);
  EXPECT_EQ(variables.Step, 0.01f);

  talk.turn([&](const Machine& m) { expectField(m, 10, "1.    ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 31, "1.5   ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 51, "0.01  ", EditAttr); }, "<Bksp> 2 <Enter>");
  intervalDialogExample(*pc.machine, windows, keys, variables);
  EXPECT_EQ(variables.StepText, "002");
  EXPECT_EQ(variables.Step, 0.02f);

  talk.turn([&](const Machine& m) { expectField(m, 10, "0.    ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 31, "6.28  ", EditAttr); }, "<Enter>")
      .turn([&](const Machine& m) { expectField(m, 51, "0.01  ", EditAttr); }, "<Enter>");
  intervalDialogOwnFunction(*pc.machine, windows, keys, variables);
  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(variables.Xmax, 6.28f);
}

}  // namespace
}  // namespace stabcrit::interval
