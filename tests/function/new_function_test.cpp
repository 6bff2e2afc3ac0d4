// The new-function screen: the help page cell by cell, the editor run on
// DAT. through the command processor, the reading and translation of its first
// line, the cases without a usable function, and F1 armed from then on.
#include "function/new_function.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graph/help_screen.h"
#include "platform/dos/dos_files.h"
#include "support/conversation.h"
#include "support/own_function_fixture.h"
#include "support/screen_assertions.h"

namespace stabcrit::function {
namespace {

using platform::Machine;
using stabcrit::testing::Conversation;
using stabcrit::testing::cp866;

// An attribute byte holds the background in its high four bits and the foreground in its low four,
// so 0x1E is colour 14 on colour 1.
constexpr std::uint8_t WindowAttr = 0x17;  // light grey on blue
constexpr std::uint8_t YellowOnBlue = 0x1E;
constexpr std::uint8_t ShadowAttr = 0x00;

const std::string HelpExample = "f1(x)*(f2(x)/18+h1(sqr(1/2.5)*x)/54)-f4(x)^2/36";

// Paints the expected screen the way the help page is specified, cell by cell.
class ExpectedScreen {
 public:
  // Starts from a copy of the real screen, so cells that the page must not touch keep their old
  // contents and are compared as well.
  explicit ExpectedScreen(const Machine::TextMemory& start) : cells_(start) {}

  // The text must already be CP866, one byte per character, or size() would not equal the number
  // of columns.
  void put(int row, int column, const std::string& cp866Text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < cp866Text.size(); ++i) set(row, column + static_cast<int>(i), cp866Text[i], attribute);
  }
  void fill(int row, int column, int rows, int columns, char ch, std::uint8_t attribute) {
    for (int r = row; r < row + rows; ++r)
      for (int c = column; c < column + columns; ++c) set(r, c, ch, attribute);
  }
  // A double frame with blank interior and a shadow on the right.
  void window(int row, int column, int height, int width, std::uint8_t attribute) {
    // Order matters here: the blank fill covers the whole box, then the edges and at last the
    // corners overwrite it. The box at row 2, column 10, 3 high and 64 wide ends at row 4, column
    // 73.
    const int bottom = row + height - 1, right = column + width - 1;
    fill(row, column, height, width, ' ', attribute);
    fill(row, column + 1, 1, width - 2, '\xCD', attribute);
    fill(bottom, column + 1, 1, width - 2, '\xCD', attribute);
    fill(row + 1, column, height - 2, 1, '\xBA', attribute);
    fill(row + 1, right, height - 2, 1, '\xBA', attribute);
    set(row, column, '\xC9', attribute);
    set(row, right, '\xBB', attribute);
    set(bottom, column, '\xC8', attribute);
    set(bottom, right, '\xBC', attribute);
    // The shadow starts one row below the top and is two columns wide, then runs along the row
    // under the box. For the box at row 2, column 10, 3 by 64, that is columns 74 and 75 of rows 3
    // and 4, and columns 12 to 75 of row 5.
    fill(row + 1, right + 1, height - 1, 2, ' ', ShadowAttr);
    fill(bottom + 1, column + 2, 1, width, ' ', ShadowAttr);
  }
  // Centred as the toolbox centres: from (left + right) \ 2 - n \ 2.
  void centred(int row, int left, int right, const std::string& cp866Text, std::uint8_t attribute) {
    // Both halves are truncated separately before the subtraction. The 31-character title between
    // columns 10 and 73 starts at 41 - 15 = 26.
    put(row, (left + right) / 2 - static_cast<int>(cp866Text.size()) / 2, cp866Text, attribute);
  }
  void softKeyLine(const std::string& label, std::uint8_t attribute) {
    // Exchanges foreground and background: 0x1E becomes 0xE1. The cast drops the bits that the
    // left shift pushes above the byte.
    const std::uint8_t swapped = static_cast<std::uint8_t>((attribute << 4) | (attribute >> 4));
    // Ten entries of eight columns start at columns 1, 9 and so on up to 73; the tenth shows the
    // digit 0.
    for (int key = 1; key <= 10; ++key) {
      const int column = 1 + (key - 1) * 8;
      set(25, column, static_cast<char>('0' + key % 10), attribute);
      for (int i = 0; i < 6; ++i) {
        // Only key 1 carries a label here. Label cells past its end, and those of the other keys,
        // are blanks in the plain attribute.
        const bool labelled = key == 1 && i < static_cast<int>(label.size());
        set(25, column + 1 + i, labelled ? label[i] : ' ', labelled ? swapped : attribute);
      }
      // The last entry would put its separator at 73 + 7 = 80, a column the soft-key line leaves
      // untouched.
      if (column + 7 <= 79) set(25, column + 7, ' ', attribute);
    }
  }
  const Machine::TextMemory& cells() const { return cells_; }

 private:
  void set(int row, int column, char ch, std::uint8_t attribute) {
    // A cell takes two bytes in text memory, the character first and its attribute right after it.
    const int offset = Machine::cellOffset(row, column);
    cells_[offset] = static_cast<std::uint8_t>(ch);
    cells_[offset + 1] = attribute;
  }
  Machine::TextMemory cells_;
};

class NewFunctionScreen : public stabcrit::testing::OwnFunctionFixture {
 protected:
  // Runs the screen with the keys for the help page, F1 armed with the legend
  // as the own-function flow arms it.
  void run(const std::string& helpKeys = "x") {
    // The keys are queued before the screen starts, since runNewFunction returns only when the
    // whole flow is over. The final check proves that the keys were all consumed.
    Conversation talk(h);
    talk.keys(helpKeys);
    runNewFunction();
    EXPECT_TRUE(talk.finished());
  }
  void runNewFunction() {
    NewFunction(machine, windows, variables, [this] { graph::HelpKeyHandler(machine, windows); });
  }
};

TEST_F(NewFunctionScreen, TheHelpPageShowsBothWindowsTheKeyPromptAndTheSoftKeyLine) {
  useStandInEditor(HelpExample + "\r\n");
  // The pattern has to be on the screen before ExpectedScreen copies it; otherwise stray writes
  // outside the two windows could go unnoticed.
  stabcrit::testing::fillPattern(machine);
  ExpectedScreen expected(machine.textMemory());
  expected.softKeyLine(cp866("Помощь"), YellowOnBlue);
  expected.window(2, 10, 3, 64, WindowAttr);
  expected.centred(2, 10, 73, cp866("[ Будем вводить новую функцию ]"), WindowAttr);
  expected.centred(3, 10, 74, cp866("Например : F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36"), WindowAttr);
  expected.window(6, 10, 11, 65, WindowAttr);
  // Trailing blanks count when a line is centred, which is what moves the short heading to the
  // left of the formulas.
  const std::vector<std::string> formulas = {
      "ГДЕ:                                    ",
      "F1(x)=x*(x-Sin(x))/(8*Sin(x/2)*(Sin(x/2)-(x/2)*Cos(x/2)))",
      "F2(x)=x*Cos(x/2)*(Sin(x)-x*Cos(x))/",
      "        (16*Sin(x/2)*Cos(x/2)*(Sin(x/2)-(x/2)*Cos(x/2)))",
      "F3(x)=x*(x-Sin(x))/(8*Sin(x/2)*(Sin(x/2)-(x/2)*Cos(x/2)))",
      "F4(x)=Fna(x/2)",
      "H1(x)=x^3 * Cos(x) / (3*(Sin(x)-x*Cos(x)))",
      "H2(x)=Fny(x/2)",
      "Используйте также: U1(x)=x*tan(x);U2(x)=x/sin(x);U3(x)=x/cos(x)",
  };
  // Nine lines fill rows 7 to 15, exactly the interior of the window that spans rows 6 to 16.
  for (std::size_t i = 0; i < formulas.size(); ++i)
    expected.centred(7 + static_cast<int>(i), 10, 75, cp866(formulas[i].c_str()), WindowAttr);
  expected.put(19, 20, cp866("А теперь НАЖМИТЕ ЛЮБУЮ КЛАВИШУ  "), YellowOnBlue);

  // The page is inspected inside the turn, while the program waits for its key. After the return
  // both windows are closed and the screen has been cleared.
  Conversation talk(h);
  talk.turn(
      [&](const Machine& m) {
        EXPECT_TRUE(stabcrit::testing::sameScreen(expected.cells(), m.textMemory()));
        EXPECT_EQ(m.borderColour(), 6);
        EXPECT_TRUE(m.softKeyLineShown());
        EXPECT_EQ(m.cursor().row, 20) << "the prompt ends its line";
        EXPECT_EQ(m.cursor().column, 1);
        EXPECT_EQ(windows.depth(), 2);
      },
      "x");
  runNewFunction();
  EXPECT_TRUE(talk.finished());
}

TEST_F(NewFunctionScreen, AnyKeyRunsTheEditorOnDatAndTranslatesItsFirstLine) {
  for (const char* key : {"x", "<Enter>", "<Esc>", "<Down>", "<F2>"}) {
    SCOPED_TRACE(key);
    useStandInEditor(HelpExample + "\r\nsecond line\r\n");
    run(key);
    // The editor is given the name with its trailing dot, while the file itself is called DAT on
    // disk.
    EXPECT_EQ(fileBytes("editor_arguments"), "DAT.\n");
    EXPECT_EQ(variables.FunctionText, "F1(X)*(F2(X)/18+H1(SQR(1/2.5)*X)/54)-F4(X)^2/36");
    EXPECT_EQ(variables.TranslatedText, "fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36");
    EXPECT_FALSE(machine.softKeyLineShown());
    EXPECT_EQ(windows.depth(), 0);
  }
}

TEST_F(NewFunctionScreen, TheEditorStartsOnAClearedScreenAndTheWindowsAreGone) {
  useStandInEditor("x\r\n");
  run();
  // ASSERT ends the test at the first wrong cell instead of reporting every cell of the screen.
  for (int row = 1; row <= Machine::Rows; ++row)
    for (int column = 1; column <= Machine::Columns; ++column) {
      ASSERT_EQ(machine.charAt(row, column), ' ') << "(" << row << ", " << column << ")";
      ASSERT_EQ(machine.attrAt(row, column), YellowOnBlue) << "(" << row << ", " << column << ")";
    }
}

TEST_F(NewFunctionScreen, OnlyTheFirst255CharactersBecomeTheFunction) {
  // The loop stops at exactly 300 characters. The cut at 255 falls on an x, because x stands at
  // the even positions counted from 0 and the last one kept is 254.
  std::string line;
  while (line.size() < 300) line += "x+";
  useStandInEditor(line + "\r\n");
  run();
  std::string expected = line.substr(0, 255);
  for (char& c : expected) c = c == 'x' ? 'X' : c;
  EXPECT_EQ(variables.FunctionText, expected);
  EXPECT_EQ(variables.FunctionText.size(), 255u);
}

TEST_F(NewFunctionScreen, NoFileOrAnEmptyFirstLineMeansNoFunctionAndTheProgramGoesOn) {
  struct Case {
    const char* name;
    std::optional<std::string> dat;
  };
  // nullopt stands for no file at all, the empty string for a file without any bytes. The third
  // case has text, but only on its second line.
  const std::vector<Case> cases = {
      {"no DAT", std::nullopt},
      {"an empty DAT", ""},
      {"an empty first line", "\r\nF1(x)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Old values are planted first, so that empty strings afterwards prove the variables were
    // cleared and not merely left alone.
    variables.FunctionText = "F1(X)";
    variables.TranslatedText = "fna(X)";
    useStandInEditor(c.dat);
    run();
    EXPECT_EQ(variables.FunctionText, "");
    EXPECT_EQ(variables.TranslatedText, "");
    EXPECT_FALSE(machine.softKeyLineShown());
    EXPECT_EQ(windows.depth(), 0);
    machine.files().openInput("editor_arguments", 1);  // file number 1 is free again
    // Closed again so that the next case finds file number 1 unused.
    machine.files().close(1);
  }
}

TEST_F(NewFunctionScreen, FromThenOnF1ShowsTheLegendAtAnyKeyWait) {
  useStandInEditor("x\r\n");
  run();
  Conversation talk(h);
  // F1 opens the legend, Esc ends it and the interrupted wait goes on. It returns only the "a", so
  // neither F1 nor Esc reaches the caller as a typed key.
  talk.turn(nullptr, "<F1>");
  talk.turn([](const Machine& m) { EXPECT_EQ(m.screenMode(), 9); }, "<Esc>");
  talk.turn([](const Machine& m) { EXPECT_TRUE(m.softKeyLineShown()); }, "a");
  EXPECT_EQ(machine.waitKeys(1), "a");
  EXPECT_TRUE(talk.finished());
}

TEST_F(NewFunctionScreen, TheBuiltEditorEditsTheWorkingFunctionFile) {
  if (!std::filesystem::exists(std::string(STABCRIT_BUILD_BIN_DIR) + "/kestrol2"))
    GTEST_SKIP() << "kestrol2 is not built";
  writeFile("DAT", "F1(x)\r\nrest\r\n");
  Conversation talk(h);
  talk.keys("x");
  talk.turn(
      [](const Machine& m) {
        const std::string title = cp866("Функция устойчивости (Enter - сохранить, Esc - выйти без изменений)");
        std::string row1;
        for (int c = 1; c <= static_cast<int>(title.size()); ++c) row1 += static_cast<char>(m.charAt(1, c));
        EXPECT_EQ(row1, title);
      },
      "<End>");
  // End has put the cursor behind F1(x). The backspace must remove the Cyrillic letter as one
  // character, leaving +1 as the only change, and the second line of the file must survive the
  // save.
  talk.keys("+Ж").keys("<Bksp>").keys("1").keys("<Enter>");
  talk.keys("<Esc>");  // spare: the run may ask once more while the editor ends
  runNewFunction();
  EXPECT_EQ(fileBytes("DAT"), "F1(x)+1\r\nrest\r\n");
  EXPECT_EQ(variables.FunctionText, "F1(X)+1");
  EXPECT_EQ(variables.TranslatedText, "fna(X)+1");
}

}  // namespace
}  // namespace stabcrit::function
