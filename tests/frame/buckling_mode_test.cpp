// The modes of critical values: the portal's sway, a pinned column's second
// mode (at a pole of its bar, yet a joint mode), a clamped column's own
// buckling between joints that stay put, and two modes of a double value.
#include "frame/buckling_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "frame/critical_search.h"
#include "frame_text.h"

namespace stabcrit::frame {
namespace {

using testing::readFrameText;

struct Found {
  std::unique_ptr<testing::ReadFrame> frame;
  SearchResult search;
  std::vector<ModeResult> modes;
};

Found search(const std::string& text, std::optional<double> to = std::nullopt) {
  Found found;
  found.frame = readFrameText(text);
  if (!found.frame) return found;
  CriticalCount count(found.frame->model, found.frame->kinematics);
  found.search = to ? findCriticalValues(count, *to) : findFirstCritical(count);
  for (const CriticalValue& value : found.search.values)
    found.modes.push_back(bucklingModes(found.frame->model, value));
  return found;
}

TEST(BucklingMode, ThePortalSwaysWithBothJointsTurningAlike) {
  const Found found = search(testing::Portal);
  ASSERT_EQ(found.modes.size(), 1u);
  ASSERT_EQ(found.modes[0].modes.size(), 1u) << found.modes[0].problem;
  const BucklingMode& mode = found.modes[0].modes[0];
  EXPECT_EQ(mode.kind, ModeKind::Joint);
  EXPECT_TRUE(mode.ownBars.empty());
  // B and C move by 1 along x and turn by 6 phi4 / (4 phi2 + 6) times the
  // columns' chord rotation 1/4 (joint B's equation, the beam turning
  // antisymmetrically): 0.146571... at x = 2.71645974768613.
  const double x = 2.71645974768613;
  const double d = 2 - 2 * std::cos(x) - x * std::sin(x);
  const double phi2 = x * (std::sin(x) - x * std::cos(x)) / d / 4, phi4 = x * x * (1 - std::cos(x)) / d / 6;
  const double turn = 0.25 * 6 * phi4 / (4 * phi2 + 6);
  for (int joint : {1, 2}) {
    EXPECT_DOUBLE_EQ(mode.joints[static_cast<std::size_t>(joint)].u, 1);
    EXPECT_EQ(mode.joints[static_cast<std::size_t>(joint)].v, 0);
    EXPECT_NEAR(*mode.joints[static_cast<std::size_t>(joint)].r, -turn, 1e-9);
  }
  for (int joint : {0, 3}) {
    EXPECT_EQ(mode.joints[static_cast<std::size_t>(joint)].u, 0);
    EXPECT_EQ(*mode.joints[static_cast<std::size_t>(joint)].r, 0);
  }
  // The columns' tops move with the joints; their feet stay.
  EXPECT_DOUBLE_EQ(mode.bars[0].back()[0], 1);
  EXPECT_EQ(mode.bars[0].front()[0], 0);
}

TEST(BucklingMode, APinnedColumnsSecondModeIsAFullSineWaveAtItsBarsPole) {
  const Found found = search("node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n", 7);
  ASSERT_EQ(found.modes.size(), 2u);
  const CriticalValue& second = found.search.values[1];
  EXPECT_TRUE(second.clampedStep()) << "2 pi is the bar's own clamped value too";
  ASSERT_EQ(found.modes[1].modes.size(), 1u) << found.modes[1].problem;
  const BucklingMode& mode = found.modes[1].modes[0];
  EXPECT_EQ(mode.kind, ModeKind::Joint);
  EXPECT_DOUBLE_EQ(*mode.joints[0].r, 1);
  EXPECT_NEAR(*mode.joints[1].r, 1, 1e-9);
  // sin(2 pi xi) / (2 pi) across the bar (x is across it here).
  for (int k = 0; k < BarSamples; ++k) {
    const double xi = static_cast<double>(k) / (BarSamples - 1);
    EXPECT_NEAR(mode.bars[0][static_cast<std::size_t>(k)][0],
                -std::sin(2 * std::numbers::pi * xi) / (2 * std::numbers::pi), 1e-8);
  }
}

TEST(BucklingMode, AClampedColumnBucklesOnItsOwnBetweenJointsThatStayPut) {
  const Found found = search("node A 0 0 fixed\nnode B 0 1 hold=x,r\nbar AB A B EI=1 N=1\n");
  ASSERT_EQ(found.modes.size(), 1u);
  ASSERT_EQ(found.modes[0].modes.size(), 1u) << found.modes[0].problem;
  const BucklingMode& mode = found.modes[0].modes[0];
  EXPECT_EQ(mode.kind, ModeKind::Member);
  EXPECT_EQ(mode.ownBars, std::vector<int>{0});
  for (const JointDisplacement& joint : mode.joints) {
    EXPECT_EQ(joint.u, 0);
    EXPECT_EQ(joint.v, 0);
  }
  // (1 - cos 2 pi xi) / 2, its largest deflection 1 at the middle.
  for (int k = 0; k < BarSamples; ++k) {
    const double xi = static_cast<double>(k) / (BarSamples - 1);
    EXPECT_NEAR(mode.bars[0][static_cast<std::size_t>(k)][0], (1 - std::cos(2 * std::numbers::pi * xi)) / 2, 1e-8);
  }
}

TEST(BucklingMode, ADoubleValueHasTwoIndependentModes) {
  const Found found = search(
      "node A -1 0 pinned\nnode B 1 0 pinned\nnode D 0 1 pinned\nnode C 0 0\n"
      "bar AC A C EI=1 N=1\nbar CB C B EI=1 N=1\nbar DC D C EI=1 N=1\n",
      5);
  ASSERT_EQ(found.search.values.size(), 2u);
  ASSERT_EQ(found.modes[1].modes.size(), 2u) << found.modes[1].problem;
  std::vector<std::array<double, 3>> ends;
  for (const BucklingMode& mode : found.modes[1].modes) {
    EXPECT_EQ(mode.kind, ModeKind::Joint);
    EXPECT_EQ(*mode.joints[3].r, 0) << "the middle joint stays put";
    ends.push_back({*mode.joints[0].r, *mode.joints[1].r, *mode.joints[2].r});
  }
  // Independent: not multiples of each other.
  const double cross = ends[0][0] * ends[1][1] - ends[0][1] * ends[1][0];
  EXPECT_GT(std::fabs(cross), 0.1);
}

}  // namespace
}  // namespace stabcrit::frame
