// The unknowns of the displacement method: joint rotations, hinged ends'
// own rotations and the independent translations, an exact basis of what
// keeps every inextensible bar's length; and the mechanisms refused.
#include "frame/kinematics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame_text.h"

namespace stabcrit::frame {
namespace {

using testing::readFrameText;

// Checks which unknowns buildKinematics chooses for a frame and how the joints move under each of
// them. Most frames go through readFrameText, which reads the text and builds the kinematics; the
// mechanisms call the two steps themselves, because there the second one has to fail. Unknowns are
// compared by labels such as "r B" or "r AB@A", in their own order, so the tests fix the numbering
// too. Motions are exact rationals, and zero is tested without a tolerance.
std::vector<std::string> names(const FrameModel& model, const Kinematics& kinematics) {
  std::vector<std::string> list;
  for (const Unknown& unknown : kinematics.unknowns) list.push_back(unknownName(model, unknown));
  return list;
}

struct Unknowns {
  const char* what;
  std::string text;
  std::vector<std::string> names;
};

class FrameUnknowns : public ::testing::TestWithParam<Unknowns> {};

TEST_P(FrameUnknowns, AreTheRotationsAndTheIndependentTranslations) {
  const auto frame = readFrameText(GetParam().text);
  ASSERT_TRUE(frame);
  // Comparing whole lists fixes the order: joint rotations first, then the rotations of hinged
  // ends, then translations. Other tests rely on it when they look up a motion by the number of
  // its unknown.
  EXPECT_EQ(names(frame->model, frame->kinematics), GetParam().names) << GetParam().what;
}

// The portal shows the count of translations: B and C have four free directions, the columns stop
// both vertical ones and the beam makes the two horizontal ones equal, which leaves 4 - 3 = 1. A
// bar with EA sets no such condition, so in the last frame B and C keep all four directions.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameUnknowns,
    ::testing::Values(Unknowns{"the portal: two joints turn, one sway", testing::Portal, {"r B", "r C", "u B"}},
                      // A holds only a hinged end: it has no rotation of its own.
                      Unknowns{"hinged ends turn on their own",
                               "node A 0 0 fixed\nnode B 0 3\nnode C 4 3\nnode D 4 0 fixed\n"
                               "bar AB A B EI=1 N=1 hinge=A\nbar BC B C EI=1 hinge=both\nbar CD C D EI=1 N=1\n",
                               {"r B", "r C", "r AB@A", "r BC@B", "r BC@C", "u B"}},
                      Unknowns{"an inclined bar leaves one translation",
                               "node A 0 0 fixed\nnode B 3 4\nbar AB A B EI=1 N=1\n",
                               {"r B", "u B"}},
                      Unknowns{"bars with EA leave every free direction",
                               "node A 0 0 fixed\nnode B 0 1\nnode C 1 1\n"
                               "bar AB A B EI=1 N=1 EA=100\nbar BC B C EI=1 EA=100\n",
                               {"r B", "r C", "u B", "v B", "u C", "v C"}}));

TEST(Kinematics, ThePortalsSwayMovesBothJointsAlongX) {
  const auto frame = readFrameText(testing::Portal);
  ASSERT_TRUE(frame);
  for (int joint : {1, 2}) {
    // Each joint's motion maps the number of an unknown to its coefficient, and an unknown that
    // does not move the joint has no entry. Number 2 is "u B", after the two rotations; C moves by
    // the same 1 because the beam keeps its length.
    ASSERT_EQ(frame->kinematics.u[static_cast<std::size_t>(joint)].size(), 1u);
    EXPECT_EQ(frame->kinematics.u[static_cast<std::size_t>(joint)].at(2).text(), "1");
    // An empty map means no vertical motion at all: the upright columns hold B and C at their
    // height.
    EXPECT_TRUE(frame->kinematics.v[static_cast<std::size_t>(joint)].empty());
  }
  EXPECT_FALSE(frame->kinematics.jointTurns[0] && frame->kinematics.jointRotation[0] >= 0) << "A is held";
}

TEST(Kinematics, AnInclinedBarKeepsItsLengthExactly) {
  const auto frame = readFrameText("node A 0 0 fixed\nnode B 3 4\nbar AB A B EI=1 N=1\n");
  ASSERT_TRUE(frame);
  // 3 u + 4 v = 0 along the bar.
  const auto& u = frame->kinematics.u[1];
  const auto& v = frame->kinematics.v[1];
  // The sizes are asserted first because at() throws on a missing key. Key 1 is "u B", since "r B"
  // takes 0. A motion of 4 along x needs -3 along y: 3*4 + 4*(-3) = 0.
  ASSERT_EQ(u.size(), 1u);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE((ExactRational(3) * u.at(1) + ExactRational(4) * v.at(1)).isZero());
}

// Every translation of the basis keeps every inextensible bar's length,
// exactly, and there are as many as the free directions less the bars'
// independent conditions: in a frame of inclined bars whose later
// conditions reduce the earlier ones' (BC's and CD's hold B's and C's
// directions that AB's and the tie DE's then fix), and in one with a bar of EA.
TEST(Kinematics, EveryTranslationOfTheBasisKeepsEveryInextensibleBarsLength) {
  // In the first frame B, C and D have six free directions and four bars each take one away,
  // leaving 2. In the second CD has EA and sets no condition, so three bars leave 6 - 3 = 3.
  const struct {
    const char* text;
    std::size_t translations;
  } cases[] = {
      {"node A 0 0 fixed\nnode B 1 2\nnode C 3 1\nnode D 4 3\nnode E 6 2 pinned\n"
       "bar BC B C EI=1\nbar CD C D EI=1\nbar AB A B EI=1 N=1\nbar DE D E EI=1\n",
       2},
      {"node A 0 0 fixed\nnode B 1 2\nnode C 3 1\nnode D 4 3\n"
       "bar BC B C EI=1\nbar CD C D EI=1 EA=5\nbar AB A B EI=1 N=1\nbar BD B D EI=1\n",
       3},
  };
  for (const auto& c : cases) {
    const auto frame = readFrameText(c.text);
    ASSERT_TRUE(frame);
    const Kinematics& kinematics = frame->kinematics;
    // Rotations stand in the same list as translations, so they have to be filtered out before
    // counting.
    const auto translations =
        std::count_if(kinematics.unknowns.begin(), kinematics.unknowns.end(),
                      [](const Unknown& unknown) { return unknown.kind == UnknownKind::Translation; });
    EXPECT_EQ(static_cast<std::size_t>(translations), c.translations) << c.text;
    // The maps are sparse, so a missing entry reads as 0 here, where at() would throw.
    auto component = [](const SparseVector& motion, int unknown) {
      const auto found = motion.find(unknown);
      return found == motion.end() ? ExactRational(0) : found->second;
    };
    for (const Bar& bar : frame->model.bars) {
      // A bar with EA may change its length, so the condition does not apply to it.
      if (bar.axialStiffness) continue;
      const ExactRational dx = projectionX(frame->model, bar), dy = projectionY(frame->model, bar);
      const auto first = static_cast<std::size_t>(bar.ends[0]), second = static_cast<std::size_t>(bar.ends[1]);
      // Runs over the rotations as well: they must not move a joint in a way that stretches a bar.
      for (int unknown = 0; unknown < static_cast<int>(kinematics.unknowns.size()); ++unknown) {
        // The difference of the end motions, multiplied by the bar's projections, is the
        // first-order lengthening times the bar's length. It is zero exactly when the lengthening
        // is, and leaving the length undivided avoids a square root, so the sum stays rational.
        const ExactRational lengthening =
            dx * (component(kinematics.u[second], unknown) - component(kinematics.u[first], unknown)) +
            dy * (component(kinematics.v[second], unknown) - component(kinematics.v[first], unknown));
        EXPECT_TRUE(lengthening.isZero()) << bar.name << " lengthens by " << lengthening.text() << " under "
                                          << unknownName(frame->model, kinematics.unknowns[unknown]) << "\n"
                                          << c.text;
      }
    }
  }
}

struct Mechanism {
  const char* what;
  std::string text;
  // The line of the node statement of the joint named in the message, not that of a bar.
  int line;
  std::string joint;
};

class Mechanisms : public ::testing::TestWithParam<Mechanism> {};

TEST_P(Mechanisms, AreRefusedNamingAJointThatMovesFreely) {
  const Mechanism& mechanism = GetParam();
  // The text itself has to be read without a problem, since a mechanism is found only when the
  // kinematics are built. The helper readFrameText is of no use here: it would record the expected
  // refusal as a test failure.
  auto read = readFrame(mechanism.text, "m.frame");
  ASSERT_TRUE(std::holds_alternative<FrameModel>(read)) << std::get<FrameProblem>(read).message;
  auto built = buildKinematics(std::get<FrameModel>(read));
  ASSERT_TRUE(std::holds_alternative<FrameProblem>(built)) << mechanism.what;
  const FrameProblem& problem = std::get<FrameProblem>(built);
  EXPECT_EQ(problem.place.line, mechanism.line) << problem.message;
  EXPECT_NE(problem.message.find("joint " + mechanism.joint + " moves freely"), std::string::npos) << problem.message;
}

// Small motions are enough to make a mechanism. In the case of two bars in line, both bars stop M
// along y, but to first order neither resists it along x, and the hinges at M remove the bending
// that would. In the frame without supports A is as free as B, yet B is the joint expected in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Frames, Mechanisms,
    ::testing::Values(Mechanism{"a portal on pins with its beam hinged at both ends",
                                "node A 0 0 pinned\nnode B 0 3\nnode C 4 3\nnode D 4 0 pinned\n"
                                "bar AB A B EI=1 N=1\nbar BC B C EI=1 hinge=both\nbar CD C D EI=1 N=1\n",
                                2, "B"},
                      Mechanism{"a cantilever hinged at its root",
                                "node A 0 0 fixed\nnode B 0 1\nbar AB A B EI=1 N=1 hinge=A\n", 2, "B"},
                      Mechanism{"a joint that no bar holds",
                                "node A 0 0 fixed\nnode B 0 1\nnode E 5 5\nbar AB A B EI=1 N=1\n", 3, "E"},
                      Mechanism{"two bars in line with a hinge between them",
                                "node A 0 0 pinned\nnode M 0 1\nnode B 0 2 pinned\n"
                                "bar AM A M EI=1 N=1 hinge=M\nbar MB M B EI=1 N=1 hinge=M\n",
                                2, "M"},
                      Mechanism{"a frame without supports", "node A 0 0\nnode B 0 1\nbar AB A B EI=1 N=1\n", 2, "B"}));

}  // namespace
}  // namespace stabcrit::frame
