// The stability matrix and its determinant in the program's notation, and
// the cases in which det K would hide or miss a critical value.
#include "frame/stability_equation.h"

#include <gtest/gtest.h>

#include "frame_text.h"

namespace stabcrit::frame {
namespace {

using testing::readFrameText;

// Checks the stability matrix as text, the determinant written from it, and the cases where that
// determinant is not enough to find a critical value. Frames are read from text with their
// kinematics, and matrixOf turns them into a matrix. On a refusal it records a failure and returns
// an empty matrix, so a caller goes on and its own checks fail too.
StabilityMatrix matrixOf(const testing::ReadFrame& frame) {
  auto made = stabilityMatrix(frame.model, frame.kinematics);
  EXPECT_TRUE(std::holds_alternative<StabilityMatrix>(made)) << std::get<std::string>(made);
  return std::holds_alternative<StabilityMatrix>(made) ? std::get<StabilityMatrix>(made) : StabilityMatrix{};
}

TEST(StabilityEquation, ThePortalsCanonicalEquationsInTheProgramsNotation) {
  const auto frame = readFrameText(testing::Portal);
  ASSERT_TRUE(frame);
  const StabilityMatrix matrix = matrixOf(*frame);
  EXPECT_EQ(matrix.unknowns, (std::vector<std::string>{"r B", "r C", "u B"}));
  // In units of i = EI/L, the sway scaled to turn the columns' chords by 1.
  const std::vector<std::vector<std::string>> expected{
      {"4*F2(x)+4", "2", "6*F4(x)"}, {"2", "4*F2(x)+4", "6*F4(x)"}, {"6*F4(x)", "6*F4(x)", "24*H2(x)"}};
  // Entries are compared as text, so the order of terms counts as well. The columns have i = 1/4
  // and the beam 2/8 = 1/4, which is why no ratio of stiffnesses appears as a factor.
  EXPECT_EQ(matrix.entries, expected);
  // The text is the expansion along the first row. The second argument limits its length; the
  // result is an optional, and an empty one would fail this comparison.
  EXPECT_EQ(determinantText(matrix, 255),
            "(4*F2(x)+4)*((4*F2(x)+4)*24*H2(x)-(6*F4(x))^2)-2*(2*24*H2(x)-(6*F4(x))^2)+6*F4(x)*(2*6*F4(x)-(4*F2(x)+"
            "4)*6*F4(x))");
}

TEST(StabilityEquation, BarsOfOtherLoadsAndLengthsTakeScaledArgumentsAndRoots) {
  // The column BC of twice the force of AB (nu = sqr(2) x) and the inclined
  // bar CD of length sqr(2), whose 4 EI/L stays a root.
  const auto frame = readFrameText(
      "node A 0 0 fixed\nnode B 0 1 hold=x\nnode C 0 2 hold=x\nnode D 1 3 fixed\n"
      "bar AB A B EI=1 N=1\nbar BC B C EI=1 N=2\nbar CD C D EI=1\n");
  ASSERT_TRUE(frame);
  const StabilityMatrix matrix = matrixOf(*frame);
  // B and C are held along x and the upright bars fix their height, so just the two rotations
  // remain.
  ASSERT_EQ(matrix.entries.size(), 2u);
  EXPECT_EQ(matrix.entries[0][0], "4*F2(sqr(2)*x)+4*F2(x)");
  EXPECT_EQ(matrix.entries[0][1], "-4*F2(sqr(2)*x)+6*F4(sqr(2)*x)");
  // CD carries no force, so its term is a plain number: 4/sqr(2) = 2*sqr(2).
  EXPECT_EQ(matrix.entries[1][1], "4*F2(sqr(2)*x)+2*sqr(2)");
}

TEST(StabilityEquation, IsRefusedForABarInTensionAndForAFrameWithoutUnknowns) {
  // Both frames are read and pass the kinematics; it is stabilityMatrix that refuses them,
  // returning the reason as a string. In the second, the support stops B along x and in rotation,
  // and the bar stops it along y.
  const struct {
    const char* frame;
    const char* why;
  } cases[] = {{"node A 0 0 fixed\nnode B 0 1\nnode C 1 1 fixed\nbar AB A B EI=1 N=1\nbar BC B C EI=1 N=-1\n",
                "bar BC is in tension"},
               {"node A 0 0 fixed\nnode B 0 1 hold=x,r\nbar AB A B EI=1 N=1\n", "no unknowns"}};
  for (const auto& c : cases) {
    const auto frame = readFrameText(c.frame);
    ASSERT_TRUE(frame);
    const auto refused = stabilityMatrix(frame->model, frame->kinematics);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << c.why;
    EXPECT_NE(std::get<std::string>(refused).find(c.why), std::string::npos) << std::get<std::string>(refused);
  }
}

TEST(StabilityEquation, ALongDeterminantIsNotWritten) {
  const auto frame = readFrameText(
      "node A 0 0 pinned\nnode M 0 1/3\nnode Q 0 2/3\nnode B 0 1 hold=x\n"
      "bar AM A M EI=1 N=1\nbar MQ M Q EI=1 N=1\nbar QB Q B EI=1 N=1\n");
  ASSERT_TRUE(frame);
  const StabilityMatrix matrix = matrixOf(*frame);
  // The six are the rotations of A, M, Q and B and the sideways motions of M and Q. The same
  // matrix is written under a larger limit, so the refusal comes from the length alone.
  EXPECT_EQ(matrix.entries.size(), 6u);
  EXPECT_FALSE(determinantText(matrix, 255).has_value());
  EXPECT_TRUE(determinantText(matrix, 100000).has_value());
}

TEST(StabilityEquation, ADoubleValueAndABarsOwnBucklingAreBlindSpotsOfTheDeterminant) {
  // The two separate, equal cantilevers share one critical value; the determinant is then the
  // square of one cantilever's and touches zero without changing sign. The second frame has no
  // unknowns, so its buckling can show only as the bar's own. An empty reason means that no blind
  // spot is expected.
  struct Case {
    std::string text;
    std::string why;
  } cases[] = {
      {"node A 0 0 fixed\nnode B 0 1\nnode C 3 0 fixed\nnode D 3 1\nbar AB A B EI=1 N=1\nbar CD C D EI=1 N=1\n",
       "is 2-fold"},
      {"node A 0 0 fixed\nnode B 0 1 hold=x,r\nbar AB A B EI=1 N=1\n", "is bar AB's own buckling value"},
      {testing::Portal, ""},
  };
  for (const Case& c : cases) {
    const auto frame = readFrameText(c.text);
    ASSERT_TRUE(frame);
    CriticalCount count(frame->model, frame->kinematics);
    const auto blind = determinantBlindSpot(frame->model, findFirstCritical(count));
    if (c.why.empty()) {
      EXPECT_FALSE(blind.has_value()) << *blind;
    } else {
      ASSERT_TRUE(blind.has_value()) << c.text;
      EXPECT_NE(blind->find(c.why), std::string::npos) << *blind;
    }
  }
}

}  // namespace
}  // namespace stabcrit::frame
