#pragma once
// The arithmetic of the results screen: vertical extents, their limits, the
// scales, clipping of the samples and the end points of the bars. The screen
// itself draws with these.
#include <span>
#include <vector>

namespace stabcrit::search {

inline constexpr float ValueLimit = 40;  // extents and bars are clipped to +-40
inline constexpr int AxisRow = 100;      // pixel row of the horizontal axis
inline constexpr int FirstBarColumn = 6;

// TopValue: the largest positive sample, at least |s(0)|. BottomValue: the
// most negative sample if one is larger in size than |s(0)|, else |s(0)|.
// Each is then limited: a size above 40 becomes (positive) 40.
struct GraphExtents {
  float TopValue = 0;
  float BottomValue = 0;
};
// With no samples both extents are 0.
GraphExtents graphExtents(std::span<const float> samples);

// XScale = 620 / n pixels per sample, YScale = 70 / (|BottomValue| +
// |TopValue|) pixels per unit. When either cannot be formed (no samples, or
// every sample 0) hasBars is false and the screen draws no bars; the scale
// that could be formed is still given, the other is 0.
struct GraphScales {
  bool hasBars = false;
  float XScale = 0;
  float YScale = 0;
};
GraphScales graphScales(int sampleCount, const GraphExtents& extents);

// One vertical bar from (x, AxisRow) to (x, yEnd), pixels.
struct BarLine {
  int x = 0;
  int yEnd = 0;
};

// Clips every sample to +-40 in place (the clipped values stay in the table,
// also when there are no bars to draw) and gives the bars, rounded to the
// nearest pixel (a half to the even pixel). No bars when !scales.hasBars. A
// sample that is not a number gives a bar of height 0.
std::vector<BarLine> clipAndPlaceBars(std::span<float> samples, const GraphScales& scales);

}  // namespace stabcrit::search
