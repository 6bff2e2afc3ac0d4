// Result files no work program of ours writes, left as data. by a stand-in
// kestrol: the own function still reaches its graph, and the brackets under
// it are those of the numbers that can be read (0.01 apart from 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

struct ResultFileCase {
  const char* what;
  std::string data;
  std::vector<std::string> labels;  // bracket labels on the graph; none when empty
  std::vector<std::string> absent = {};
  bool anyLabels = false;  // the bytes may hold numbers by chance: only the graph counts
};

void PrintTo(const ResultFileCase& c, std::ostream* out) { *out << c.what; }

std::string manyValues() {
  // sin(x) from 0 by 0.01 changes sign at every multiple of pi: 15 pi = 47.12
  // is within the 5001 samples that are read, 16 pi = 50.27 is not.
  std::string data;
  char line[32];
  for (int i = 0; i < 7000; ++i) {
    std::snprintf(line, sizeof line, "%.6f\r\n", std::sin(i * 0.01));
    data += line;
  }
  return data;
}

std::string randomBytes() {
  std::string bytes;
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

std::vector<ResultFileCase> resultFileCases() {
  return {
      {"garbage text", "abc\r\nxyz,,,\r\n\x01\x02\r\n", {}},
      {"NaN and Inf texts", "NaN\r\nInf\r\n-Inf\r\n1\r\n-1\r\n", {"0.030", "0.040"}},
      {"numbers beyond single precision", "1e400\r\n-1e400\r\n-3.5e38\r\n", {"0.000", "0.010"}},
      {"more than 5001 values", manyValues(), {"3.140", "3.150", "47.120", "47.130"}, {"50.260", "50.270"}},
      {"commas and no line end", "1,-1,1", {"0.000", "0.010", "0.020"}},
      {"an empty file", "", {}},
      {"random bytes", randomBytes(), {}, {}, true},
  };
}

// The bracket labels printed under a graph: numbers with three decimals.
std::vector<std::string> labelsOn(const std::string& screen) {
  std::vector<std::string> labels;
  static const std::regex Label("-?[0-9]+\\.[0-9]{3}");
  for (auto it = std::sregex_iterator(screen.begin(), screen.end(), Label); it != std::sregex_iterator(); ++it)
    labels.push_back(it->str());
  return labels;
}

class ResultFiles : public ::testing::TestWithParam<ResultFileCase> {};

TEST_P(ResultFiles, EndOnTheGraphWithTheBracketsOfWhatCanBeRead) {
  const ResultFileCase& c = GetParam();
  HostileRun run;
  run.put("result", c.data);
  run.put("DAT", "F1(x)\r\n");
  run.putProgram("kestrol2", KeepingEditor);
  run.putProgram("kestrol", "#!/bin/sh\ncp result data\n");
  run.run(OwnFunctionKeys);

  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  const int graph = run.firstScreenWith("[ Выход - Esc ]");
  ASSERT_GT(graph, 0) << c.what << ": the graph screen was not reached; " << screensOf(run);
  const std::vector<std::string> labels = labelsOn(run.dumpText(graph));
  for (const std::string& label : c.labels)
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << c.what << ": no bracket at " << label;
  for (const std::string& label : c.absent)
    EXPECT_EQ(std::find(labels.begin(), labels.end(), label), labels.end()) << c.what << ": a bracket at " << label;
  if (c.labels.empty() && !c.anyLabels) {
    EXPECT_TRUE(labels.empty()) << c.what << ": brackets " << labels.size();
  }
  EXPECT_EQ(run.bytesOf("DAT"), "F1(x)\r\n") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Hostile, ResultFiles, ::testing::ValuesIn(resultFileCases()),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace stabcrit::testing
