// Item 6 from the editor to the results screen: the function entered, the
// interval dialog with its defaults, the external run and the graph; and the
// way back to the menu when no function was entered.
#include "app/own_function_action.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/conversation.h"
#include "support/own_function_fixture.h"

namespace stabcrit::app {
namespace {

using platform::Machine;
using stabcrit::testing::Conversation;

class OwnFunctionAction : public stabcrit::testing::OwnFunctionFixture {
 protected:
  OwnFunctionAction() { input::InitKeyCodes(keys); }

  void run() { runOwnFunction(machine, windows, keys, variables, roots); }

  // The real runner when it is built; otherwise one that writes three samples.
  static int expectedSamples(const state::ProgramVariables& v) {
    if (!std::filesystem::exists(std::string(STABCRIT_BUILD_BIN_DIR) + "/kestrol")) return 3;
    int count = 0;
    for (float x = v.Xmin; !(x > v.Xmax); x = x + v.Step) ++count;
    return count;
  }
  void standInRunnerUnlessBuilt() {
    if (std::filesystem::exists(std::string(STABCRIT_BUILD_BIN_DIR) + "/kestrol")) return;
    programs.put("kestrol", "#!/bin/sh\nprintf '1\\r\\n-1\\r\\n2\\r\\n' > data\n");
  }

  input::KeyConstants keys;
  search::RootTables roots;
};

TEST_F(OwnFunctionAction, AnEnteredFunctionIsSampledAndShownOnTheGraph) {
  useStandInEditor("sin(x)\r\n");
  standInRunnerUnlessBuilt();
  variables.MenuChoice = 6;
  Conversation talk(h);
  talk.keys("x");                                        // the help page
  talk.keys("<Enter>").keys("<Enter>").keys("<Enter>");  // the interval: 0 to 6.28 by 0.01
  talk.turn(
      [&](const Machine& m) {
        EXPECT_EQ(m.screenMode(), 8);
        EXPECT_EQ(variables.SampleCount, expectedSamples(variables));
      },
      "<Esc>");
  run();
  EXPECT_TRUE(talk.finished());
  EXPECT_EQ(variables.TranslatedText, "SIN(X)");
  const std::string head = fileBytes("work1.bas");
  EXPECT_NE(head.find("\r\n11 def fnu(x)=SIN(X)\r\n"), std::string::npos) << head;
  EXPECT_EQ(machine.screenMode(), 0);
  EXPECT_EQ(windows.depth(), 0);
}

TEST_F(OwnFunctionAction, NoFunctionGoesBackRightAfterTheEditor) {
  useStandInEditor("\r\n");
  Conversation talk(h);
  talk.keys("x");
  run();
  EXPECT_TRUE(talk.finished()) << "no further key was asked for";
  EXPECT_FALSE(std::filesystem::exists("work1.bas"));
  EXPECT_EQ(windows.depth(), 0);
  EXPECT_EQ(machine.screenMode(), 0);
}

}  // namespace
}  // namespace stabcrit::app
