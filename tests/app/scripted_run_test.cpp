// The whole program as the scripted run starts it.
#include "support/scripted_run.h"

#include <gtest/gtest.h>

using stabcrit::testing::ScriptedRun;

namespace {

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

std::string line(const std::string& text, int row) {
  std::istringstream in(text);
  std::string l;
  for (int i = 0; i < row && std::getline(in, l); ++i) {
  }
  return l;
}

}  // namespace

TEST(ScriptedRun, EscInTheMenuEndsWithTheThreeCleanUpMessages) {
  ScriptedRun run;
  run.run("<Esc>");
  EXPECT_EQ(run.status, 0) << run.errors;
  const int dumps = run.dumpCount();
  ASSERT_EQ(dumps, 2) << "one dump before the key, one at the end";
  EXPECT_NE(run.dumpText(1).find("[ МЕНЮ Функция ]"), std::string::npos);
  EXPECT_EQ(countOf(run.dumpText(dumps), "File not found"), 3) << run.dumpText(dumps);
}

TEST(ScriptedRun, TheFirstMenuHasTheBarOnTheOwnFunctionItem) {
  ScriptedRun run;
  run.run("<Esc>");
  const std::string text = run.dumpText(1);
  const std::string attributes = run.dumpAttributes(1);
  // Item 6 stands on row 7 + 6 = 13; the bar covers columns 6..73.
  EXPECT_NE(line(text, 13).find("В А Ш А  Ф У Н К Ц И Я "), std::string::npos) << line(text, 13);
  const std::string barRow = line(attributes, 13);
  EXPECT_EQ(barRow.substr(4 * 2, 2), "1e") << "the frame keeps the menu attribute";
  EXPECT_EQ(barRow.substr(5 * 2, 2), "71") << "the bar is blue on light grey";
  EXPECT_EQ(barRow.substr(72 * 2, 2), "71");
  EXPECT_EQ(barRow.substr(73 * 2, 2), "1e");
}

TEST(ScriptedRun, KeysRunningOutStopWithStatusThree) {
  ScriptedRun run;
  run.run("<Down>");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.errors.find("key script exhausted"), std::string::npos);
}

TEST(ScriptedRun, ItemNineEndsTheWorkAndKeepsTheFunctionFile) {
  ScriptedRun run;
  run.writeFile("DAT", "F1(x)\r\n");
  run.writeFile("work.bas", "10 END\r\n");
  run.run("<Down> <Down> <Down> <Enter>");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(run.directory / "DAT"));
  EXPECT_FALSE(std::filesystem::exists(run.directory / "work.bas"));
  EXPECT_EQ(countOf(run.dumpText(run.dumpCount()), "File not found"), 2);
}

TEST(ScriptedRun, AKeyScriptThatNeverEndsIsRefusedAfterAMegabyte) {
  ScriptedRun run;
  run.run("", {"STABCRIT_KEYS=/dev/zero"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "stabcrit: the key script /dev/zero is larger than 1 MB\n");
}

// A Russian desktop is "Рабочий стол": the file chooser must read the
// directory the program works in, blanks and all, and saving must land there.
TEST(ScriptedRun, AFunctionIsReadAndSavedInADirectoryWhoseNameHoldsBlanks) {
  ScriptedRun run;
  run.workIn("Рабочий стол/my functions");
  const std::string function = "F1(x)*F2(x)-1\r\nnotes\r\n";
  run.writeFile("beam one.dat", function);
  run.writeFile("OTHER.DAT", "F4(x)\r\n");
  // Item 7 reads the first name of the chooser; the bar then stands on item 1,
  // seven rows above item 8, which saves under the name typed.
  run.run("<Down> <Enter> <Enter> <Down> <Down> <Down> <Down> <Down> <Down> <Down> <Enter> COPY.DAT <Enter> <Esc>");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.dumpText(3).find("BEAMON~1.DAT"), std::string::npos) << run.dumpText(3);
  EXPECT_EQ(run.readFile(run.directory / "DAT"), function);
  EXPECT_EQ(run.readFile(run.directory / "COPY.DAT"), function);
}
