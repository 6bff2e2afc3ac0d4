/*
 * Checks which keystrokes ReadFieldKey returns, which it swallows and which it reports as ending
 * the field, along with the set lookup InSet. The main test is driven by a table: it queues a
 * row's script on a headless display, calls the function once for each expected result and
 * compares the collected keys and end flags. Trapped keys and keypad strokes have tests of their
 * own.
 */
#include "input/field_key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_machine.h"

namespace stabcrit::input {
namespace {

using stabcrit::testing::HeadlessMachine;

TEST(InSet, FindsOneCharacterAmongTheSet) {
  // The answer is a flag, not a position: 5 stands sixth among the digits and still gives 1.
  EXPECT_EQ(InSet("5", "0123456789"), 1);
  EXPECT_EQ(InSet(".", "0123456789"), 0);
  EXPECT_EQ(InSet("\r", "\x1b\r"), 1);
  EXPECT_EQ(InSet("", "0123456789"), 0);
}

struct ReadResult {
  std::string key;
  int ended;
  bool operator==(const ReadResult&) const = default;
};

// Prints key bytes as numbers, since Enter or Backspace would garble a failure message; `unsigned
// char` keeps bytes above 127 from coming out negative.
std::ostream& operator<<(std::ostream& out, const ReadResult& r) {
  out << "{";
  for (unsigned char c : r.key) out << static_cast<int>(c) << ' ';
  return out << "ended " << r.ended << "}";
}

struct AcceptanceCase {
  const char* name;
  const char* script;
  std::string exitKeys;
  const char* kind;
  std::vector<ReadResult> expected;  // the keys ReadFieldKey returns, in order
};

class ReadFieldKeyAcceptance : public ::testing::TestWithParam<AcceptanceCase> {};

TEST_P(ReadFieldKeyAcceptance, ReturnsOnlyTheKeysTheFieldTakes) {
  const AcceptanceCase& c = GetParam();
  HeadlessMachine pc;
  KeyConstants keys;
  InitKeyCodes(keys);
  pc.display->feedScript(c.script);
  std::vector<ReadResult> got;
  // One call for each expected key. A key swallowed by mistake leaves a later call short of input,
  // and keys left unread show up in pendingTokens below.
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    // Start values that no correct call leaves behind, so the checks show that `exitKey` and
    // `ended` are set each time.
    std::string exitKey = "stale", key;
    int ended = -1;
    ReadFieldKey(*pc.machine, keys, exitKey, key, ended, c.exitKeys, c.kind);
    EXPECT_EQ(exitKey, ended == 1 ? key : std::string()) << c.name;
    got.push_back({key, ended});
  }
  EXPECT_EQ(got, c.expected) << c.name << ": " << c.script;
  EXPECT_EQ(pc.display->pendingTokens(), 0u) << c.name << ": every key up to the last accepted one is read";
  EXPECT_EQ(pc.display->bellCount(), 0) << c.name << ": an ignored key makes no sound";
}

const std::string Enter = "\r";

// H in an exit set stands for the Up arrow, scan code 72. The last row types the letter h against
// that same set: it does not end the field and, being no digit, is skipped. Enter outside the exit
// set is dropped by a numeric field, but a character field returns it with `ended` 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadFieldKeyAcceptance,
    ::testing::Values(
        AcceptanceCase{"numeric field",
                       "7 <Esc> a . <Space> <Up> <Down> <Left> <Right> <F2> <Home> <Bksp> <Enter>",
                       Enter,
                       "N",
                       {{"7", 0}, {"\b", 0}, {"\r", 1}}},
        AcceptanceCase{"arrow named among the exit keys", "<Up>", "H", "N", {{"H", 1}}},
        AcceptanceCase{"arrow not among the exit keys", "<Up> 1", Enter, "N", {{"1", 0}}},
        AcceptanceCase{
            "character field takes Esc as a key", "<Esc> q <Enter>", Enter, "C", {{"\x1b", 0}, {"Q", 0}, {"\r", 1}}},
        AcceptanceCase{"character field ended by Esc", "<Esc>", "\x1b\r", "C", {{"\x1b", 1}}},
        AcceptanceCase{"Enter not an exit key in a numeric field", "<Enter> 3", "H", "N", {{"3", 0}}},
        AcceptanceCase{"Enter not an exit key in a character field", "<Enter>", "H", "C", {{"\r", 0}}},
        AcceptanceCase{"upper-casing leaves Cyrillic alone", "ж", Enter, "C", {{stabcrit::testing::cp866("ж"), 0}}},
        AcceptanceCase{"a letter with the scan code of an exit key is ordinary", "h 2", "H", "N", {{"2", 0}}}),
    [](const auto& info) {
      // GoogleTest wants names of letters, digits and underscores, and they must stay distinct
      // after the replacement: "numeric field" becomes "numeric_field".
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ReadFieldKey, RunsATrappedKeysHandlerAndGoesOnWaiting) {
  HeadlessMachine pc;
  KeyConstants keys;
  InitKeyCodes(keys);
  int handled = 0;
  pc.machine->enableKeyTrap(1, [&] { ++handled; });
  pc.display->feedScript("<F1> 5");
  std::string exitKey, key;
  int ended = -1;
  ReadFieldKey(*pc.machine, keys, exitKey, key, ended, Enter, "N");
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(key, "5");
  EXPECT_EQ(ended, 0);
}

// The keypad with Num Lock on gives the digit with the keypad's scan code;
// its point carries Del's scan code and its Enter its own, and still both
// are the ordinary characters they show.
TEST(ReadFieldKey, TakesKeypadDigitsAndEndsOnTheKeypadsEnter) {
  HeadlessMachine pc;
  KeyConstants keys;
  InitKeyCodes(keys);
  for (platform::KeyStroke key : {platform::KeyStroke{'8', 72}, platform::KeyStroke{'.', 83},
                                  platform::KeyStroke{'0', 82}, platform::KeyStroke{'\r', 28}})
    pc.display->feedKey(key);
  std::vector<ReadResult> got;
  // Three reads for four strokes, as the numeric field skips the point. The 8 has the scan code of
  // Up, yet its character decides.
  for (int i = 0; i < 3; ++i) {
    std::string exitKey, key;
    int ended = -1;
    ReadFieldKey(*pc.machine, keys, exitKey, key, ended, Enter, "N");
    got.push_back({key, ended});
  }
  EXPECT_EQ(got, (std::vector<ReadResult>{{"8", 0}, {"0", 0}, {"\r", 1}}));
}

}  // namespace
}  // namespace stabcrit::input
