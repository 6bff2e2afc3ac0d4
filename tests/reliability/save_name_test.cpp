// Names typed at the save prompt (item 8): whatever is typed, the function is
// saved under a plain name of the working directory or not at all, a refusal
// says why, and DAT stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

const std::string Function = "F1(x)*3\r\nthe rest\r\n";

struct SaveNameCase {
  const char* what;
  std::string typed;    // key-script words
  std::string refusal;  // the reason shown, empty when the save goes through
  std::string savedAs;  // the host name of the copy, empty when none is made
};

void PrintTo(const SaveNameCase& c, std::ostream* out) { *out << c.what; }

std::vector<SaveNameCase> saveNameCases() {
  const std::string longLatin(300, 'A');
  std::string longCyrillic;
  for (int i = 0; i < 300; ++i) longCyrillic += "Ж";
  return {
      {"a parent path", "../x.dat", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА", ""},
      {"a DOS parent path", "..\\x.dat", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА", ""},
      {"a subdirectory path", "sub/x.dat", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА", ""},
      {"two dots", "..", "НЕДОПУСТИМОЕ ИМЯ ФАЙЛА", ""},
      {"a wildcard", "a*b.dat", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА", ""},
      {"a reserved character", "a|b.dat", "НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА", ""},
      {"a drive", "c:x.dat", "УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ ДИСКА", ""},
      {"a device name", "con.dat", "CON - ИМЯ УСТРОЙСТВА DOS", ""},
      {"the name of a directory", "sub", "ЕСТЬ КАТАЛОГ С ТАКИМ ИМЕНЕМ", ""},
      // The prompt keeps 255 characters; 255 Latin letters are a host name.
      {"300 Latin letters", longLatin, "", std::string(255, 'A')},
      {"300 Cyrillic letters", longCyrillic, "СЛИШКОМ ДЛИННОЕ ИМЯ ФАЙЛА", ""},
      {"only blanks", "<Space> <Space> <Space>", "", ""},
      {"a Cyrillic name", "функция.dat", "", "функция.dat"},
      {"a name in quotes", "\"a.dat\"", "", "a.dat"},
  };
}

class SaveNames : public ::testing::TestWithParam<SaveNameCase> {};

TEST_P(SaveNames, SaveUnderAPlainNameOrSayWhyNot) {
  const SaveNameCase& c = GetParam();
  HostileRun run;
  run.put("DAT", Function);
  fs::create_directory(run.work / "sub");
  // A refusal waits for a key; then Esc ends the work from the menu.
  run.run(SaveKeys + c.typed + " <Enter> " + (c.refusal.empty() ? "" : "<Enter> ") + "<Esc>");

  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  if (c.refusal.empty()) {
    EXPECT_FALSE(run.screensShow("ФУНКЦИЯ НЕ СОХРАНЕНА")) << c.what << ": " << screensOf(run);
  } else {
    EXPECT_TRUE(run.screensShow("ФУНКЦИЯ НЕ СОХРАНЕНА: " + c.refusal)) << c.what << ": " << screensOf(run);
  }
  std::set<std::string> expected = {"DAT", "sub"};
  if (!c.savedAs.empty()) expected.insert(c.savedAs);
  EXPECT_EQ(run.names(), expected) << c.what;
  if (!c.savedAs.empty()) {
    EXPECT_EQ(run.bytesOf(c.savedAs), Function) << c.what;
  }
  EXPECT_EQ(run.bytesOf("DAT"), Function) << c.what;
  EXPECT_TRUE(fs::is_empty(run.work / "sub")) << c.what;
  EXPECT_FALSE(fs::exists(run.directory / "x.dat")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Hostile, SaveNames, ::testing::ValuesIn(saveNameCases()),
                         [](const auto& info) { return caseName(info.param.what); });

TEST(SaveNamesWithoutAFunction, ASaveBeforeAnyFunctionSaysThereIsNone) {
  HostileRun run;
  run.run(SaveKeys + "a.dat <Enter> <Enter> <Esc>");
  EXPECT_EQ(run.status, 0) << screensOf(run);
  EXPECT_TRUE(run.screensShow("НЕТ РАБОЧЕГО ФАЙЛА DAT.")) << screensOf(run);
  EXPECT_TRUE(run.names().empty());
}

}  // namespace
}  // namespace stabcrit::testing
