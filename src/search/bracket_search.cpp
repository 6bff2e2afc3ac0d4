/*
 * Finds where a row of evenly spaced samples changes sign and turns each change into an interval
 * and a screen label. bracketSearch walks the samples, keeps the current sign in the root tables
 * and records the interval ends there; bracketLabels later reads those tables to lay out the text.
 */
#include "search/bracket_search.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/basic_strings.h"

namespace stabcrit::search {
namespace {

constexpr std::int16_t Positive = 0;
constexpr std::int16_t Negative = 1;

void recordBracket(RootTables& roots, int index, float step, float xmin) {
  const int k = roots.RootCount;
  const BracketEnds ends = bracketEnds(index, step, xmin);
  roots.RootIndex[k] = static_cast<float>(index);
  roots.RootLow[k] = ends.low;
  roots.RootHigh[k] = ends.high;
  ++roots.RootCount;
}

}  // namespace

// Sample i lies at xmin + i * step. With step 0.5, xmin 1 and index 3 the ends are 2 and 2.5.
BracketEnds bracketEnds(int index, float step, float xmin) {
  return {static_cast<float>(static_cast<long double>(step) * (index - 1) + xmin),
          static_cast<float>(static_cast<long double>(step) * index + xmin)};
}

int bracketSearch(std::span<const float> samples, float step, float xmin, RootTables& roots) {
  roots.RootCount = 0;
  if (samples.empty()) return 0;
  if (samples[0] > 0) roots.SignState = Positive;
  if (samples[0] < 0) roots.SignState = Negative;
  int changes = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float s = samples[i];
    // A zero sample is no change, so 1, 0, -1 counts once, at the -1.
    const bool change = (roots.SignState == Positive && s < 0) || (roots.SignState == Negative && s > 0);
    if (!change) continue;
    // Changes beyond the table's capacity are still counted, so the return value can exceed
    // RootCount.
    if (roots.RootCount < RootCapacity) recordBracket(roots, static_cast<int>(i), step, xmin);
    ++changes;
    roots.SignState = roots.SignState == Positive ? Negative : Positive;
  }
  return changes;
}

std::vector<BracketLabel> bracketLabels(const RootTables& roots, float xScale) {
  constexpr int LastColumn = 80;
  std::vector<BracketLabel> labels;
  for (int j = 1; j <= roots.RootCount; ++j) {
    BracketLabel label;
    label.lowText = platform::numberByMask(roots.RootLow[j - 1]);
    label.highText = platform::numberByMask(roots.RootHigh[j - 1]);
    label.row = j % 2 == 1 ? 18 : 16;
    label.colour = j == 1 ? FirstBracketColour : LaterBracketColour;
    // nearbyint rounds a half to the even integer in the default rounding mode.
    long double c = std::nearbyint(static_cast<long double>(roots.RootIndex[j - 1]) * xScale / 8);
    if (!std::isfinite(c)) c = 2;  // no usable scale: the left edge
    const int width = static_cast<int>(std::max(label.lowText.size(), label.highText.size()));
    const long double rightmost = std::max(1, LastColumn - width + 1);
    // The wider text sets the limit: at width 10 the column is at most 71, so both end by column
    // 80.
    label.column = static_cast<int>(std::clamp(c - 1, 1.0L, rightmost));
    labels.push_back(std::move(label));
  }
  return labels;
}

}  // namespace stabcrit::search
