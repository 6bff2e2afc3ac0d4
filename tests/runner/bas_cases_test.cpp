// Runs every tests/runner/data/*.bas. Its first lines, each starting with an
// apostrophe, say what to expect; the rest of the file is the program:
//   ' output:            then '|text| lines: the screen output, one line each
//   ' error: MESSAGE     the formatted error that stops parsing or running
//   ' column: N          the column of the parse error
//   ' steps: N           run with a step limit
//   ' given NAME:        then '|text| lines: a file (CR LF lines) made before the run
//   ' file NAME:         then '|text| lines: the exact content of a file after it
//   ' lines NAME: N      the number of lines of a file after the run
//   ' absent: NAME       a file that must not exist after the run (relative to the run directory)
// In a '|text| line ^Z stands for character 26; a line that ends with it gets no line end.
// Without an error line the program must run to its end without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runner/runner.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;
using namespace stabcrit::runner;

namespace {

using stabcrit::testing::fileBytes;
using stabcrit::testing::writeBytes;

struct Expectation {
  std::string program;
  std::optional<std::string> output;
  std::optional<std::string> error;
  std::optional<int> column;
  std::uint64_t steps = 0;
  std::map<std::string, std::string> given;
  std::map<std::string, std::string> files;
  std::map<std::string, int> lineCounts;
  std::vector<std::string> absent;
};

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Splits the header off the program and reads it.
Expectation readCase(const std::string& bytes) {
  Expectation e;
  std::size_t position = 0;
  std::string* block = nullptr;  // where '| lines go
  std::string lineEnd;
  while (position < bytes.size() && bytes[position] == '\'') {
    std::size_t end = bytes.find('\n', position);
    std::string line = bytes.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("'|")) {
      std::string text = line.substr(2, line.rfind('|') - 2);
      for (std::size_t at; (at = text.find("^Z")) != std::string::npos;) text.replace(at, 2, "\x1a");
      if (block) *block += text.ends_with('\x1a') ? text : text + lineEnd;
      continue;
    }
    std::size_t colon = line.find(':');
    std::string key = trimmed(line.substr(1, colon - 1));
    std::string value = colon == std::string::npos ? "" : trimmed(line.substr(colon + 1));
    std::string word = key.substr(0, key.find(' '));
    std::string argument = key.find(' ') == std::string::npos ? "" : trimmed(key.substr(key.find(' ')));
    block = nullptr;
    if (word == "output") {
      e.output = "";
      block = &*e.output;
      lineEnd = "\n";
    } else if (word == "error") {
      e.error = value;
    } else if (word == "column") {
      e.column = std::stoi(value);
    } else if (word == "steps") {
      e.steps = std::stoull(value);
    } else if (word == "given") {
      block = &e.given[argument];
      lineEnd = "\r\n";
    } else if (word == "file") {
      block = &e.files[argument];
      lineEnd = "\r\n";
    } else if (word == "lines") {
      e.lineCounts[argument] = std::stoi(value);
    } else if (word == "absent") {
      e.absent.push_back(value);
    } else {
      ADD_FAILURE() << "unknown expectation: " << line;
    }
  }
  e.program = bytes.substr(position);
  return e;
}

// Screen output as text, with COLOR and CLS as visible marks.
class RecordingConsole : public Console {
 public:
  std::string text;
  void print(std::string_view t) override { text += t; }
  void color(std::optional<int> fg, std::optional<int> bg, std::optional<int> border) override {
    auto show = [](std::optional<int> v) { return v ? std::to_string(*v) : std::string("-"); };
    text += "{COLOR " + show(fg) + "," + show(bg) + "," + show(border) + "}";
  }
  void clear() override { text += "{CLS}"; }
};

std::vector<fs::path> caseFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(STABCRIT_TEST_DATA))
    if (entry.path().extension() == ".bas") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class BasCase : public ::testing::TestWithParam<fs::path> {};

TEST_P(BasCase, RunsAsItsHeaderSays) {
  const fs::path source = GetParam();
  SCOPED_TRACE(source.filename().string());
  Expectation e = readCase(fileBytes(source));
  const fs::path root =
      fs::temp_directory_path() / ("stabcrit-runner-" + std::to_string(getpid()) + "-" + source.stem().string());
  const fs::path directory = root / "run";
  fs::remove_all(root);
  fs::create_directories(directory);
  for (const auto& [name, content] : e.given) writeBytes(directory / name, content);

  std::optional<Error> error;
  RecordingConsole console;
  auto program = parseProgram(e.program);
  if (!program) {
    error = program.error();
  } else {
    Environment environment;
    environment.directory = directory;
    environment.console = &console;
    environment.stepLimit = e.steps;
    error = run(*program, environment);
  }

  if (e.error) {
    ASSERT_TRUE(error.has_value()) << "expected: " << *e.error;
    EXPECT_EQ(formatError(*error), *e.error);
  } else if (error) {
    ADD_FAILURE() << "unexpected error: " << formatError(*error) << " (column " << error->column << ")";
  }
  if (e.column) {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->column, *e.column);
  }
  if (e.output) {
    EXPECT_EQ(console.text, *e.output);
  }
  for (const auto& [name, content] : e.files) {
    ASSERT_TRUE(fs::exists(directory / name)) << name;
    EXPECT_EQ(fileBytes(directory / name), content) << name;
  }
  for (const auto& [name, count] : e.lineCounts) {
    std::string content = fileBytes(directory / name);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), count) << name;
    EXPECT_EQ(content.find("\r\n") == std::string::npos ? 0 : std::count(content.begin(), content.end(), '\r'), count)
        << name << ": every line ends with CR LF";
  }
  for (const auto& name : e.absent) EXPECT_FALSE(fs::exists(directory / name)) << name;
  fs::remove_all(root);
}

std::string caseName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, BasCase, ::testing::ValuesIn(caseFiles()), caseName);

}  // namespace
