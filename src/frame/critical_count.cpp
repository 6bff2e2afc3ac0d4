/*
 * Counts the critical values below x, climbing through the list of precisions until the count is
 * proved or the list ends. CriticalCount::at and clampedPerBar both have the assembly write into
 * the shared matrix_, so one object serves one call at a time; countThrough compares the counts at
 * two points.
 */
#include "frame/critical_count.h"

#include <algorithm>

namespace stabcrit::frame {

CriticalCount::CriticalCount(const FrameModel& frame, const Kinematics& kinematics, slong highestPrecision)
    : frame_(frame), kinematics_(kinematics), assembly_(frame, kinematics), matrix_(assembly_.pattern().entries()) {
  for (slong precision = std::min<slong>(64, highestPrecision); precision <= highestPrecision; precision *= 2)
    precisions_.push_back(precision);
}

Count CriticalCount::at(double x) {
  Count count;
  count.x = x;
  for (slong precision : precisions_) {
    const StiffnessAssembly::Evaluation evaluation = assembly_.evaluate(x, precision, matrix_);
    // A bar too near a pole, or a clamped count left open, may still be settled with more bits.
    if (!evaluation.finite || !evaluation.clamped) continue;
    const Inertia inertia = factorForInertia(matrix_, assembly_.pattern(), precision);
    if (!inertia.decided) continue;
    count.decided = true;
    count.clamped = *evaluation.clamped;
    count.negative = inertia.negative;
    count.total = count.clamped + count.negative;
    count.determinant = inertia.determinant;
    arb_mul(count.smoothDeterminant.get(), inertia.determinant.get(), evaluation.denominators.get(), precision);
    return count;
  }
  return count;
}

std::vector<long> CriticalCount::clampedPerBar(double x) {
  std::vector<long> counts;
  for (slong precision : precisions_) {
    assembly_.evaluate(x, precision, matrix_, &counts);
    if (std::none_of(counts.begin(), counts.end(), [](long c) { return c < 0; })) break;
  }
  return counts;
}

std::optional<Count> countThrough(CriticalCount& count, double lo, double hi) {
  const Count low = count.at(lo);
  if (!low.decided) return std::nullopt;
  if (hi == lo) return low;
  const Count high = count.at(hi);
  // The number of values below x cannot fall as x grows, so equal counts at both ends leave no
  // room for a rise in between.
  if (!high.decided || high.total != low.total) return std::nullopt;
  return low;
}

}  // namespace stabcrit::frame
