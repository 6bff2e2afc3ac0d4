// Mutated programs (bytes changed, dropped, or tokens inserted, from a fixed
// seed) must end with a result or an error under a step limit, and touch
// nothing outside the directory they run in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "runner/runner.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;
using namespace stabcrit::runner;

namespace {

using stabcrit::testing::fileBytes;

// Gathers the starting texts: one program from the source data and the .bas files of the test
// data. The directory iterator promises no order, so although the random seed is fixed, which
// program meets which mutation can differ between file systems.
std::vector<std::string> seedPrograms() {
  std::vector<std::string> programs{fileBytes(fs::path(STABCRIT_SOURCE_DATA_DIR) / "bucl2.bas")};
  for (const auto& entry : fs::directory_iterator(STABCRIT_TEST_DATA))
    if (entry.path().extension() == ".bas") {
      // Without the expectation lines at the top, which are no part of the program.
      std::string text = fileBytes(entry.path());
      // Drops leading lines that start with an apostrophe, one per pass. A last line without a
      // newline is erased whole, which leaves the text empty and ends the loop. Comment lines
      // further down stay.
      while (text.starts_with("'"))
        text.erase(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
      programs.push_back(text);
    }
  return programs;
}

// Works on its own copy of the text but advances the caller's generator, so the same seed program
// comes out different in each round.
std::string mutate(std::string text, std::mt19937& random) {
  static const std::vector<std::string> pieces{
      "(",
      ")",
      ":",
      ",",
      ";",
      "#",
      "\"",
      "'",
      "^",
      "-",
      "/0",
      "\\",
      " MOD ",
      " AND ",
      "=",
      "<>",
      "FOR I=1 TO 9",
      "NEXT",
      "GOSUB 10",
      "RETURN",
      "GOTO 10",
      "IF ",
      " THEN ",
      " ELSE ",
      "FNA(",
      "DEF FNQ(X)=FNQ(X)",
      "OPEN \"../up\" FOR OUTPUT AS #1",
      "OPEN \"f\" FOR INPUT AS 1",
      "OPEN \"g\" FOR APPEND AS #2",
      "PRINT #1,",
      "INPUT #1,A",
      "CLOSE",
      "EOF(1)",
      "1E38*1E38",
      "SQR(-1)",
      "LOG(0)",
      "COLOR 99",
      "\x1a",
      "\r\n",
      "\n",
      "99999",
      "0",
      ".",
      "E",
  };
  const int edits = 1 + static_cast<int>(random() % 4);
  // An erase can leave nothing, and the modulo by the text size below needs at least one byte.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    std::size_t at = random() % text.size();
    switch (random() % 3) {
      case 0: text[at] = static_cast<char>(random() % 256); break;
      // Erases one to eight bytes; near the end, erase stops at the end of the text.
      case 1: text.erase(at, 1 + random() % 8); break;
      default: text.insert(at, pieces[random() % pieces.size()]); break;
    }
  }
  return text;
}

TEST(MutatedPrograms, EndWithAResultOrAnErrorAndStayInTheirDirectory) {
  const fs::path root = fs::temp_directory_path() / ("stabcrit-mutation-" + std::to_string(getpid()));
  const fs::path directory = root / "run";
  fs::remove_all(root);
  fs::create_directories(directory);
  std::mt19937 random(20240601);
  const auto seeds = seedPrograms();
  int errors = 0, runs = 0;
  for (int round = 0; round < 40; ++round) {
    for (const std::string& seed : seeds) {
      const std::string text = mutate(seed, random);
      auto program = parseProgram(text);
      if (!program) {
        ++errors;
        ASSERT_FALSE(program.error().message.empty()) << text;
        continue;
      }
      Environment environment;
      environment.directory = directory;
      // Inserted jumps such as GOTO 10 can loop forever; the limit turns them into an error.
      environment.stepLimit = 20000;
      ++runs;
      if (auto error = run(*program, environment)) {
        ++errors;
        ASSERT_FALSE(error->message.empty()) << text;
      }
    }
  }
  std::vector<std::string> outside;
  // The programs run one level below root, so a file opened as "../up" would show up here next to
  // "run".
  for (const auto& entry : fs::directory_iterator(root)) outside.push_back(entry.path().filename().string());
  EXPECT_EQ(outside, std::vector<std::string>{"run"});
  // Without these floors the test would pass even if no mutated text got through the parser.
  EXPECT_GT(runs, 100);
  EXPECT_GT(errors, 100);
  fs::remove_all(root);
}

}  // namespace
