// The frame file as it is read: what each statement gives, and every fault
// with its line, its column where it helps, and what it says.
#include "frame/frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/number_text.h"

namespace stabcrit::frame {
namespace {

// Checks readFrame and readNumber through the variant each returns, which holds either the value
// or a problem. One long text fixes what the statements put into a FrameModel. Faulty texts then
// run through a single parameterized test that compares the line, the column and a part of the
// message. The last test covers the numbers by themselves, comparing exact rationals by their
// text.
TEST(FrameReader, StatementsGiveJointsBarsSupportsHingesAndTheParameter) {
  const std::string text =
      "# a frame\n"
      "\n"
      "BAR ab A B ei=2 n=1/3 Ea=1e4 HINGE=B  # keywords in any case\n"
      "Node A 0 0 Fixed\n"
      "node B\t0 2.5 hold=y,R\n"
      "node C 4 2.5 pinned\n"
      "node D 4 0 free\n"
      "bar bc B C EI=1 N=-2 hinge=both\n"
      "bar cd C D EI=1 N=0.5\n"
      "parameter cd\n";
  auto read = readFrame(text, "test.frame");
  // The part after << is evaluated only when the assertion fails, so the std::get of the problem
  // does not throw on a frame that was read.
  ASSERT_TRUE(std::holds_alternative<FrameModel>(read)) << std::get<FrameProblem>(read).message;
  const FrameModel& frame = std::get<FrameModel>(read);
  ASSERT_EQ(frame.joints.size(), 4u);
  ASSERT_EQ(frame.bars.size(), 3u);
  // Joints and bars keep the order of their statements, so the indices below follow the text: A,
  // B, C, D are joints 0 to 3 and ab, bc, cd are bars 0 to 2.
  const Joint& a = frame.joints[0];
  EXPECT_TRUE(a.holdX && a.holdY && a.holdRotation);
  const Joint& b = frame.joints[1];
  EXPECT_EQ(b.y.text(), "5/2");
  // The list hold=y,R holds just what it names, here y and the rotation, and takes the letters in
  // either case; x stays free.
  EXPECT_TRUE(!b.holdX && b.holdY && b.holdRotation);
  EXPECT_TRUE(frame.joints[2].holdX && frame.joints[2].holdY && !frame.joints[2].holdRotation);
  EXPECT_FALSE(frame.joints[3].holdX || frame.joints[3].holdY || frame.joints[3].holdRotation);
  const Bar& ab = frame.bars[0];
  // Bar ab stands above the nodes it joins, so its end names have to be resolved after the later
  // statements are known. The ends are indices into joints, in the order the bar names them.
  EXPECT_EQ(ab.ends[0], 0);
  EXPECT_EQ(ab.ends[1], 1);
  EXPECT_EQ(ab.axialForce.text(), "1/3");
  ASSERT_TRUE(ab.axialStiffness.has_value());
  EXPECT_EQ(ab.axialStiffness->text(), "10000");
  // HINGE=B is matched to the end that stands at B, the second one, and leaves the first end
  // rigid.
  EXPECT_FALSE(ab.hinged[0]);
  EXPECT_TRUE(ab.hinged[1]);
  EXPECT_EQ(ab.place.line, 3);
  EXPECT_TRUE(frame.bars[1].hinged[0] && frame.bars[1].hinged[1]);
  EXPECT_EQ(frame.bars[1].axialForce.text(), "-2");
  // Without the parameter statement the choice would fall on ab, the first bar with a positive N,
  // so index 2 proves that the statement was obeyed.
  EXPECT_EQ(frame.parameterBar, 2);
  // nu^2 of bar ab: (L/L_ref)^2 (N/N_ref) (EI_ref/EI) = (6.25/6.25) (2/3) (1/2).
  EXPECT_EQ(loadRatio(frame, ab).text(), "1/3");
}

TEST(FrameReader, TheParameterIsTheFirstCompressedBarUnlessOneIsNamed) {
  auto read = readFrame("node A 0 0 fixed\nnode B 0 1\nnode C 1 1\nbar AB A B EI=1\nbar BC B C EI=1 N=2\n", "t");
  ASSERT_TRUE(std::holds_alternative<FrameModel>(read));
  // AB gives no N and counts as uncompressed, so the choice passes over it to BC, index 1.
  EXPECT_EQ(std::get<FrameModel>(read).parameterBar, 1);
}

struct BadFrame {
  std::string text;
  int line, column;
  std::string message;  // a part of it
};

class BadFrames : public ::testing::TestWithParam<BadFrame> {};

TEST_P(BadFrames, AreRefusedWithTheirLineColumnAndWhy) {
  const BadFrame& bad = GetParam();
  auto read = readFrame(bad.text, "bad.frame");
  ASSERT_TRUE(std::holds_alternative<FrameProblem>(read)) << bad.text;
  const FrameProblem& problem = std::get<FrameProblem>(read);
  EXPECT_EQ(problem.place.line, bad.line) << problem.message;
  EXPECT_EQ(problem.place.column, bad.column) << problem.message;
  // A part of the message is enough, so wording around it may change without touching the table.
  EXPECT_NE(problem.message.find(bad.message), std::string::npos) << problem.message;
}

const std::string Two = "node A 0 0 fixed\nnode B 0 1\n";

// Columns point at the faulty piece, not at its statement: in "bar AB A B EI=0" the value 0 is at
// column 15, while a missing EI= points at column 1. They count characters, not bytes: in the case
// with two accented letters the control character is at 13, though it is the fifteenth byte. Text
// inside comments has to be UTF-8 as well. In the case of the large nu, the squared ratio is
// (1e10/1)(1/1e-20) = 1e30, so nu is 1e15 times the parameter's, far above a million.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadFrames,
    ::testing::Values(
        BadFrame{"nod A 0 0\n", 1, 1, "unknown keyword 'nod'"},
        BadFrame{Two + "bar AB A X EI=1 N=1\n", 3, 10, "unknown joint 'X'"},
        BadFrame{Two + "node A 1 1\n", 3, 6, "duplicate joint name 'A' (first on line 1)"},
        BadFrame{Two + "bar AB A B EI=1 N=1\nbar AB B A EI=1\n", 4, 5, "duplicate bar name 'AB' (first on line 3)"},
        BadFrame{Two + "node C 0 1\nbar BC B C EI=1 N=1\n", 4, 0,
                 "bar BC has zero length: B and C stand at the same point"},
        BadFrame{Two + "bar AA A A EI=1 N=1\n", 3, 10, "zero length: it joins A to itself"},
        BadFrame{Two + "bar AB A B EI=0 N=1\n", 3, 15, "EI must be positive"},
        BadFrame{Two + "bar AB A B N=1 EI=-2\n", 3, 19, "EI must be positive"},
        BadFrame{Two + "bar AB A B EI=1 N=1 EA=0\n", 3, 24, "EA must be positive"},
        BadFrame{Two + "node C 1 0\nbar AB A B EI=1 N=1 hinge=C\n", 4, 27, "hinge at C: not an end of bar AB"},
        BadFrame{"node A 1,5 0\n", 1, 9, "the decimal point is '.', not ','"},
        BadFrame{"node A 4m 0\n", 1, 9, "'4m' is not a number"},
        BadFrame{"node A 1/0 0\n", 1, 10, "'1/0' divides by 0"},
        BadFrame{"node A nan 0\n", 1, 8, "'nan' is not a number"},
        BadFrame{"node A 1e999999999 0\n", 1, 9, "is out of range"},
        BadFrame{"node A 1e101 0\n", 1, 9, "is out of range"}, BadFrame{"node A 0.5e-100 0\n", 1, 8, "is out of range"},
        BadFrame{"node A 1234567890123456789012345678901234567890123 0\n", 1, 8, "more than 40 digits"},
        BadFrame{"node A 0\n", 1, 1, "a joint is: node NAME X Y [SUPPORT]"},
        BadFrame{"node A 0 0 fixed extra\n", 1, 18, "unexpected 'extra'"},
        BadFrame{"node A 0 0 clamped\n", 1, 12, "unknown support 'clamped'"},
        BadFrame{"node A 0 0 hold=x,z\n", 1, 19, "hold= takes x, y and r, not 'z'"},
        BadFrame{"node A 0 0 hold=x,X\n", 1, 19, "'X' is held twice"},
        BadFrame{"node A 0 0 hold=\n", 1, 17, "hold= needs a list"},
        BadFrame{"node A=1 0 0\n", 1, 6, "not a joint name"},
        BadFrame{Two + "bar AB A B N=1\n", 3, 1, "bar AB has no EI="},
        BadFrame{Two + "bar AB A B EI=1 EI=2 N=1\n", 3, 17, "ei= is given twice"},
        BadFrame{Two + "bar AB A B EI=1 K=2\n", 3, 17, "unknown 'K='"},
        BadFrame{Two + "bar AB A B EI=1 N=1 stiff\n", 3, 21, "unexpected 'stiff'"},
        BadFrame{Two + "bar AB A B EI=1\n", 3, 0, "no bar is compressed"}, BadFrame{Two, 2, 0, "the frame has no bar"},
        BadFrame{Two + "bar AB A B EI=1 N=1\nparameter CD\n", 4, 11, "unknown bar 'CD'"},
        BadFrame{Two + "node C 1 1\nbar AB A B EI=1 N=1\nbar BC B C EI=1\nparameter BC\n", 6, 11,
                 "bar BC is not compressed (N = 0)"},
        BadFrame{Two + "bar AB A B EI=1 N=1\nparameter AB\nparameter AB\n", 5, 1, "given twice (first on line 4)"},
        BadFrame{Two + "node C 1 1\nbar AB A B EI=1 N=1\nbar BC B C EI=1e-20 N=1e10\n", 5, 0,
                 "its nu would be more than a million times the parameter's"},
        BadFrame{"node A 0 0\nnode B \xC3\x28 0\n", 2, 8, "not UTF-8"},
        BadFrame{"node A 0 0 # \xED\xA0\x80 a surrogate in a comment\n", 1, 14, "not UTF-8"},
        BadFrame{"node \xC3\xA9t\xC3\xA9 0 0\x01\n", 1, 13, "a control character (code 1)"},
        BadFrame{"node A 0 0 #" + std::string(MaxLineCharacters, 'x') + "\n", 1, 0, "longer than 4096 characters"},
        BadFrame{std::string(MaxFrameFileBytes + 1, '\n'), 0, 0, "larger than 1 MB"}));

// The expected texts are in lowest terms, with the sign in front and no denominator when it is 1:
// -6/4 becomes -3/2 and 2.5E2 becomes 250. The powers 1e100 and 1e-100 are still read, whereas the
// table above has 1e101 and 0.5e-100 refused.
TEST(NumberText, DecimalsAndFractionsAreExact) {
  const struct {
    const char* text;
    const char* exact;
  } cases[] = {
      {"4", "4"},
      {"-0.5", "-1/2"},
      {"1e-3", "1/1000"},
      {".25", "1/4"},
      {"+2.", "2"},
      {"1/3", "1/3"},
      {"-6/4", "-3/2"},
      {"2.5E2", "250"},
      {"007", "7"},
      {"1e-100",
       "1/10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
      {"1e100",
       "10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"}};
  for (const auto& c : cases) {
    auto read = readNumber(c.text);
    ASSERT_TRUE(std::holds_alternative<ExactRational>(read)) << c.text << ": " << std::get<NumberProblem>(read).message;
    EXPECT_EQ(std::get<ExactRational>(read).text(), c.exact) << c.text;
  }
  // Digits may be missing on one side of the point, as in ".25" or "+2.", but not on both. A
  // fraction takes one slash and no decimal point in its parts, so "1/3/4" and "1.5/2" are
  // refused.
  for (const char* bad : {"", "-", "1e", "e5", ".", "1/3/4", "0x10", "1.5/2", "inf", "--1", "1 2", "½"})
    EXPECT_TRUE(std::holds_alternative<NumberProblem>(readNumber(bad))) << bad;
}

}  // namespace
}  // namespace stabcrit::frame
