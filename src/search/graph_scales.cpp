/*
 * Turns the sample table into bar end points in three steps: the samples give the extents, the
 * extents give the scales, and the scales place the bars. The extents and the samples are held to
 * the same limit, so a tall sample cannot outgrow the scale. Only the last step changes the
 * caller's samples.
 */
#include "search/graph_scales.h"

#include <cmath>

namespace stabcrit::search {
namespace {

int nearestPixel(long double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

GraphExtents graphExtents(std::span<const float> samples) {
  GraphExtents extents;
  if (samples.empty()) return extents;
  // Both extents start at |s(0)|, so BottomValue can be positive: samples -3, 1, -2 give 3 and 3,
  // hence a YScale of 70 / 6.
  extents.TopValue = std::fabs(samples[0]);
  extents.BottomValue = std::fabs(samples[0]);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i] > 0 && samples[i] > extents.TopValue) extents.TopValue = samples[i];
  }
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i] < 0 && std::fabs(samples[i]) > std::fabs(extents.BottomValue)) {
      extents.BottomValue = samples[i];
    }
  }
  if (std::fabs(extents.TopValue) > ValueLimit) extents.TopValue = ValueLimit;
  if (std::fabs(extents.BottomValue) > ValueLimit) extents.BottomValue = ValueLimit;
  return extents;
}

GraphScales graphScales(int sampleCount, const GraphExtents& extents) {
  GraphScales scales;
  const long double span = static_cast<long double>(std::fabs(extents.BottomValue)) + std::fabs(extents.TopValue);
  if (sampleCount > 0) scales.XScale = static_cast<float>(620.0L / sampleCount);
  // If the first sample is not a number, neither is the span; this test then fails and hasBars
  // stays false.
  if (span > 0) scales.YScale = static_cast<float>(70 / span);
  scales.hasBars = sampleCount > 0 && span > 0;
  return scales;
}

std::vector<BarLine> clipAndPlaceBars(std::span<float> samples, const GraphScales& scales) {
  std::vector<BarLine> bars;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    float& s = samples[i];
    if (std::fabs(s) > ValueLimit) s = s > 0 ? ValueLimit : -ValueLimit;
    if (!scales.hasBars) continue;
    // Converting NaN to int would be undefined, hence height 0. Rows grow downwards: with YScale
    // 11.67 a sample of 3 ends at row 65.
    const long double height = std::isnan(s) ? 0.0L : static_cast<long double>(s) * scales.YScale;
    bars.push_back(
        {nearestPixel(static_cast<long double>(scales.XScale) * i + FirstBarColumn), nearestPixel(AxisRow - height)});
  }
  return bars;
}

}  // namespace stabcrit::search
