/*
 * Checks the path from samples to screen bars. Extents are taken first, scales follow from them
 * and the sample count, and bars are placed with those scales, which also rewrites the samples.
 * The expected numbers share 620 pixels among the samples and 70 among the values on both sides of
 * the axis.
 */
#include "search/graph_scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "search/built_in_examples.h"
#include "search/sampling.h"

namespace stabcrit::search {
namespace {

TEST(GraphExtents, ReserveTheShareOfTheFirstSampleBelowTheAxis) {
  // All positive: BottomValue stays |s(0)|.
  const std::vector<float> samples = {2, 5, 3};
  const auto extents = graphExtents(samples);
  EXPECT_EQ(extents.TopValue, 5);
  EXPECT_EQ(extents.BottomValue, 2);
  const auto scales = graphScales(3, extents);
  EXPECT_TRUE(scales.hasBars);
  EXPECT_EQ(scales.XScale, 620.0f / 3);
  // The 70 pixels are divided by the top plus the size of the bottom: 70 / (5 + 2) = 10.
  EXPECT_EQ(scales.YScale, 10);
}

TEST(GraphExtents, TakeTheMostNegativeSampleWhenItIsLargerThanTheFirst) {
  const std::vector<float> samples = {1, -3, -7, 2};
  const auto extents = graphExtents(samples);
  EXPECT_EQ(extents.TopValue, 2);
  EXPECT_EQ(extents.BottomValue, -7);
  EXPECT_EQ(graphScales(4, extents).YScale, 70.0f / 9);
}

TEST(GraphExtents, AreLimitedToPositiveForty) {
  const std::vector<float> samples = {1E10f, -1, 3, -55};
  const auto extents = graphExtents(samples);
  EXPECT_EQ(extents.TopValue, 40);
  EXPECT_EQ(extents.BottomValue, 40);
  EXPECT_EQ(graphScales(4, extents).YScale, 0.875f);
}

TEST(GraphScales, WithoutSamplesOrWithOnlyZerosDrawNoBars) {
  const auto none = graphScales(0, graphExtents({}));
  EXPECT_FALSE(none.hasBars);

  std::vector<float> zeros(10, 0.0f);
  // Zeros give a value span of 0, which no vertical scale can divide by; XScale is still set, 620
  // / 10 = 62.
  const auto flat = graphScales(10, graphExtents(zeros));
  EXPECT_FALSE(flat.hasBars);
  EXPECT_EQ(flat.XScale, 62);
  EXPECT_TRUE(clipAndPlaceBars(zeros, flat).empty());
}

TEST(Bars, AreClippedToFortyInPlace) {
  std::vector<float> samples = {1E10f, -1, 3, -55};
  const auto scales = graphScales(4, graphExtents(samples));
  const auto bars = clipAndPlaceBars(samples, scales);
  // Clipping keeps the sign: -55 becomes -40, although the bottom extent for these samples is +40.
  EXPECT_EQ(samples, (std::vector<float>{40, -1, 3, -40}));
  ASSERT_EQ(bars.size(), 4u);
  // 40 x 0.875 = 35 pixels up and down from the axis at row 100.
  EXPECT_EQ(bars[0].yEnd, 65);
  EXPECT_EQ(bars[3].yEnd, 135);
  EXPECT_EQ(bars[0].x, 6);
  EXPECT_EQ(bars[1].x, 161);
}

TEST(Bars, RoundTheirPixelsHalfToEven) {
  // XScale = 620 / 1240 = 0.5: bar i stands at 6 + i / 2.
  std::vector<float> samples(1240, 1.0f);
  samples[0] = 0.5f;
  const auto scales = graphScales(1240, graphExtents(samples));
  const auto bars = clipAndPlaceBars(samples, scales);
  // A tie goes to the even pixel; rounding halves up would give 7 here.
  EXPECT_EQ(bars[1].x, 6);  // 6.5
  EXPECT_EQ(bars[3].x, 8);  // 7.5
  EXPECT_EQ(bars[4].x, 8);
  // YScale = 70 / 1.5 = 46.666...: 0.5 of it is 23.33 pixels.
  EXPECT_EQ(bars[0].yEnd, 77);
  EXPECT_EQ(bars[1].yEnd, 53);
}

TEST(Bars, OfAnExampleSpanAtMostSeventyPixelsBetweenColumnsSixAndSixHundredTwentySix) {
  state::ProgramVariables variables;
  variables.Xmin = 0;
  variables.Xmax = 6.28f;
  variables.Step = 0.01f;
  sampleExample(3, variables, {});
  // The span covers just the samples taken, so it can be formed only after sampling has set
  // SampleCount.
  std::span<float> samples(variables.SampleValues.data(), variables.SampleCount);
  const auto scales = graphScales(variables.SampleCount, graphExtents(samples));
  const auto bars = clipAndPlaceBars(samples, scales);
  ASSERT_EQ(bars.size(), 628u);
  const auto [low, high] =
      std::minmax_element(bars.begin(), bars.end(), [](auto a, auto b) { return a.yEnd < b.yEnd; });
  EXPECT_LE(high->yEnd - low->yEnd, 70);
  // Bars start at the axis, so it counts towards the height even when all tips lie on one side.
  EXPECT_LE(std::max(high->yEnd, AxisRow) - std::min(low->yEnd, AxisRow), 70);
  EXPECT_EQ(bars.front().x, 6);
  EXPECT_LE(bars.back().x, 626);
}

}  // namespace
}  // namespace stabcrit::search
