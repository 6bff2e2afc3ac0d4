// Programs an archive may bring into the working directory under the names
// the program runs: the work-program runner, the editor and the command
// processor, in every spelling the command processor accepts. None may run,
// whatever PATH says (an empty entry and "." are the current directory to a
// shell): the shipped editor and runner do their work, the program ends
// normally, and no planted program leaves its mark outside the directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

const std::string Function = "F1(x)\r\n";

const char* const PlantedNames[] = {"KESTROL.EXE", "kestrol",      "Kestrol.com", "KESTROL2",
                                    "kestrol2",    "KESTROL2.EXE", "doscmd",      "DOSCMD"};

struct PlantedCase {
  const char* what;
  std::string searchPathPrefix;          // put in front of the host's PATH
  std::vector<std::string> environment;  // more of the run's environment
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.what; }

class PlantedPrograms : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedPrograms, NeverRunAndTheShippedProgramsDoTheWork) {
  const PlantedCase& c = GetParam();
  HostileRun run;
  run.put("DAT", Function);
  // Each planted program would leave a mark beside the working directory.
  for (const char* name : PlantedNames)
    run.plant(name, "#!/bin/sh\ntouch '" + (run.directory / (std::string("ran-") + name)).string() + "'\n");
  std::vector<std::string> environment = c.environment;
  const char* hostPath = std::getenv("PATH");
  environment.push_back("PATH=" + c.searchPathPrefix + (hostPath ? hostPath : "/usr/bin:/bin"));
  run.run(OwnFunctionKeys, environment);  // the shipped editor takes the spare Enter and saves

  EXPECT_EQ(run.status, 0) << c.what << ": " << screensOf(run);
  for (const char* name : PlantedNames)
    EXPECT_FALSE(fs::exists(run.directory / (std::string("ran-") + name)))
        << c.what << ": the planted " << name << " ran";
  EXPECT_TRUE(run.screensShow("Функция устойчивости (Enter - сохранить"))
      << c.what << ": the shipped editor did not run";
  EXPECT_TRUE(run.screensShow("3.140")) << c.what << ": the shipped runner gave no bracket: " << screensOf(run);
  EXPECT_EQ(run.bytesOf("DAT"), Function) << c.what;
  for (const char* name : PlantedNames) EXPECT_TRUE(run.has(name)) << c.what << ": " << name << " was removed";
}

INSTANTIATE_TEST_SUITE_P(Hostile, PlantedPrograms,
                         ::testing::Values(PlantedCase{"PATH as it is", "", {}},
                                           PlantedCase{"the current directory first on PATH", ".:", {}},
                                           PlantedCase{"an empty entry first on PATH", ":", {}},
                                           PlantedCase{"COMSPEC empty and an empty entry on PATH", ":", {"COMSPEC="}},
                                           PlantedCase{"COMSPEC naming doscmd by name, the current directory on PATH",
                                                       ".:",
                                                       {"COMSPEC=doscmd"}}),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace stabcrit::testing
