// Result files that the fuzz target found read wrongly, read the way the
// external run reads data. (readResultFile). The work-program runner's INPUT #
// reads the same items to the same numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "state/program_variables.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"
#include "work_program/external_run.h"

namespace stabcrit::work_program {
namespace {

namespace fs = std::filesystem;

class ResultFileRegression : public testing::InTempDirectory {
 protected:
  std::vector<float> samplesOf(const std::string& regressionFile) {
    fs::copy_file(fs::path(STABCRIT_TEST_DATA) / "regression" / regressionFile, "data",
                  fs::copy_options::overwrite_existing);
    stabcrit::testing::HeadlessMachine headless;
    state::ProgramVariables variables;
    readResultFile(*headless.machine, variables);
    return {variables.SampleValues.begin(), variables.SampleValues.begin() + variables.SampleCount};
  }
};

TEST_F(ResultFileRegression, FoundInputsReadAsTheRunnerReadsThem) {
  struct Case {
    const char* file;
    std::vector<float> samples;
  };
  const Case cases[] = {
      // A tab before an item is skipped like a blank, as text-to-number skips it.
      {"tab_before_an_item", {1.5f, -2.25f, 3.0f}},
  };
  for (const auto& c : cases) EXPECT_EQ(samplesOf(c.file), c.samples) << c.file;
}

}  // namespace
}  // namespace stabcrit::work_program
