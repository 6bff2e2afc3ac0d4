#pragma once
// The critical values of a frame from its count J: bisection on J isolates
// them, a regula falsi (Illinois) on det K, whose sign the count proves,
// closes in on a simple one, and every value ends enclosed in [lo, hi] with
// hi - lo <= 1e-12 lo, J(lo) and J(hi) proved, so that exactly J(hi) - J(lo)
// critical values (the multiplicity) lie in it and no other below hi is
// missed. A bar's own clamped buckling values, where K has poles, are stepped
// around: the count is taken just below and just above them, never on them.
#include <string>
#include <vector>

#include "frame/critical_count.h"

namespace stabcrit::frame {

inline constexpr double RelativeTolerance = 1e-12;
// More critical values than this below --to are not listed.
inline constexpr long MaxListedValues = 1000;

struct SearchLimits {
  int steps = 400;  // regula falsi steps of one stretch, at the most; a stretch not closed in is unresolved
};

struct CriticalValue {
  double lo = 0, hi = 0;
  long multiplicity = 0;
  long below = 0;  // J(lo): the critical values below this one
  // The bars whose own clamped buckling value lies in [lo, hi].
  std::vector<int> clampedBars;
  bool clampedStep() const { return !clampedBars.empty(); }
};

struct UnresolvedStretch {
  double lo = 0, hi = 0;
  std::string why;
};

struct SearchResult {
  std::vector<CriticalValue> values;  // ascending
  std::vector<UnresolvedStretch> unresolved;
  long countAtEnd = 0;   // findCriticalValues: J(to)
  bool tooMany = false;  // findCriticalValues: J(to) > MaxListedValues, nothing searched
  // The first critical value is proved: it is values[0] and nothing unresolved lies below it.
  bool firstProved() const;
};

// The smallest critical value (every frame has one at or below 2 pi, the
// parameter bar's own first clamped value).
SearchResult findFirstCritical(CriticalCount& count, const SearchLimits& limits = {});
// Every critical value below `to`, a number between the doubles toLow <= to
// <= toHigh: J is proved the same at both, so that it holds for `to` too.
SearchResult findCriticalValues(CriticalCount& count, double toLow, double toHigh, const SearchLimits& limits = {});
// `to` a double.
inline SearchResult findCriticalValues(CriticalCount& count, double to, const SearchLimits& limits = {}) {
  return findCriticalValues(count, to, to, limits);
}

}  // namespace stabcrit::frame
