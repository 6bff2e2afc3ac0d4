// Function files of every kind a colleague or another system may hand over,
// taken the whole way: read with item 7, then searched with item 6 (an editor
// that keeps DAT), the work program run by the real kestrol. Each ends on a
// screen that says what happened, the chosen file and its copy DAT whole.
#include <gtest/gtest.h>

#include <string>

#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

struct FunctionFileCase {
  const char* what;
  std::string bytes;
  // Shown on some screen of the run: the work program's message, or the
  // brackets of F1(x)*2 (the roots of F1 near 3.14 and 4.49) on the graph.
  std::vector<std::string> shown;
  std::vector<std::string> notShown = {};
};

void PrintTo(const FunctionFileCase& c, std::ostream* out) { *out << c.what; }

const std::vector<std::string> RootsOfF1 = {"F1(X)*2 ", "3.140", "3.150", "4.490", "4.500"};

std::string binaryBytes() {
  std::string bytes =
      "\x7f"
      "ELF\x02\x01\x01";
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37 + 11) % 251);
  return bytes;
}

// Just under the largest function file the program takes (a larger one is
// refused; see hostile_directory_test.cpp).
std::string longFirstLine() {
  std::string line;
  while (line.size() < 60000) line += "F1(x)+";
  return line + "1\r\nF2(x)\r\n";
}

std::vector<FunctionFileCase> functionFileCases() {
  return {
      {"binary bytes", binaryBytes(), {"Syntax error in 11", "[ Выход - Esc ]"}},
      {"NUL bytes in the first line", std::string("F1(x)\0+1\r\n", 10), {"Syntax error in 11"}},
      // Only the first 255 characters are read: the expression is cut short.
      {"a first line of 60 KB", longFirstLine(), {"Syntax error in 11", "F1(X)+F1(X)+"}},
      {"LF line ends", "F1(x)*2\nF2(x)\n", RootsOfF1, {"Direct statement", "F2(X)"}},
      {"CR line ends", "F1(x)*2\rF2(x)\r", RootsOfF1, {"F2(X)"}},
      {"no line end at all", "F1(x)*2", RootsOfF1},
      {"CP866 text", "F1(x)*2 \xe4\xe3\xad\xaa\xe6\xa8\xef\r\n", {"F1(X)*2 функция", "Syntax error in 11"}},
      {"UTF-8 text", "F1(x)*2 функция\r\n", {"Syntax error in 11"}},
      {"character 26 inside the first line", "F1(x)*2\x1a+1\r\n", RootsOfF1, {"F1(X)*2→"}},
  };
}

class FunctionFiles : public ::testing::TestWithParam<FunctionFileCase> {};

TEST_P(FunctionFiles, EndOnAClearScreenWithTheFileAndItsCopyWhole) {
  const FunctionFileCase& c = GetParam();
  HostileRun run;
  run.put("A.DAT", c.bytes);
  run.putProgram("kestrol2", KeepingEditor);
  run.run(ReadFirstFileKeys + FromItemOneToOwnFunction + OwnFunctionKeys);

  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  for (const std::string& text : c.shown) EXPECT_TRUE(run.screensShow(text)) << c.what << ": no screen shows " << text;
  for (const std::string& text : c.notShown)
    EXPECT_FALSE(run.screensShow(text)) << c.what << ": a screen shows " << text;
  EXPECT_TRUE(run.screensShow("[ Выход - Esc ]")) << c.what << ": the graph screen was not reached";
  EXPECT_EQ(run.bytesOf("A.DAT"), c.bytes) << c.what << ": the function file changed";
  EXPECT_EQ(run.bytesOf("DAT"), c.bytes) << c.what << ": DAT is not a whole copy";
}

INSTANTIATE_TEST_SUITE_P(Hostile, FunctionFiles, ::testing::ValuesIn(functionFileCases()),
                         [](const auto& info) { return caseName(info.param.what); });

TEST(FunctionFilesWithoutAFunction, AnEmptyFileIsReportedAndTheWorkingFileKept) {
  HostileRun run;
  run.put("A.DAT", "");
  run.put("DAT", "F2(x)\r\n");
  run.run(ReadFirstFileKeys + "<Enter> <Esc>");  // a key for the message, Esc ends the work
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_TRUE(run.screensShow("ФУНКЦИЯ НЕ ЗАГРУЖЕНА")) << screensOf(run);
  EXPECT_TRUE(run.screensShow("ФАЙЛ ПУСТ"));
  EXPECT_EQ(run.bytesOf("DAT"), "F2(x)\r\n");
}

TEST(FunctionFilesWithoutAFunction, AnEmptyFirstLineLeadsBackToTheMenuWithoutASearch) {
  HostileRun run;
  run.put("A.DAT", "\r\nF1(x)\r\n");
  run.putProgram("kestrol2", KeepingEditor);
  // Item 6, a key for its help page; no function, so the menu again; Esc ends.
  run.run(ReadFirstFileKeys + FromItemOneToOwnFunction + "<Enter> <Enter> <Esc>");
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_FALSE(run.screensShow("Вводим интервал")) << "the interval dialog opened for no function";
  EXPECT_EQ(run.bytesOf("DAT"), "\r\nF1(x)\r\n");
}

}  // namespace
}  // namespace stabcrit::testing
