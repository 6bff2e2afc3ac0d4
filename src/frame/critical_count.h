#pragma once
// The Wittrick-Williams count: J(x), the number of the frame's critical
// values below x, is the sum over the bars of each bar's own buckling values
// with both ends clamped below its nu, plus the number of negative pivots of
// an LDL^T of the stiffness matrix K(x). Each pivot's sign is proved in ball
// arithmetic; where it is not at one precision, the next is tried.
#include <optional>
#include <vector>

#include "certify/ball.h"
#include "frame/stiffness_assembly.h"

namespace stabcrit::frame {

struct Count {
  bool decided = false;
  double x = 0;
  long total = 0;             // J(x)
  long clamped = 0;           // the bars' own part
  long negative = 0;          // the pivots' part
  certify::Ball determinant;  // det K(x)
  // det K(x) times the bars' denominators: smooth through the bars' poles,
  // of the sign of det K between them (the regula falsi's function).
  certify::Ball smoothDeterminant;
};

class CriticalCount {
 public:
  static constexpr slong HighestPrecision = 1024;

  // The precisions tried, in bits: 64 and its doublings up to `highestPrecision`
  // (that one alone when it is less than 64).
  CriticalCount(const FrameModel& frame, const Kinematics& kinematics, slong highestPrecision = HighestPrecision);

  Count at(double x);
  // Each bar's own count at x (-1 where not decided), at the first precision that decides it.
  std::vector<long> clampedPerBar(double x);

  StiffnessAssembly& assembly() { return assembly_; }
  const FrameModel& frame() const { return frame_; }
  const Kinematics& kinematics() const { return kinematics_; }
  slong highestPrecision() const { return precisions_.back(); }

 private:
  const FrameModel& frame_;
  const Kinematics& kinematics_;
  std::vector<slong> precisions_;
  StiffnessAssembly assembly_;
  EnvelopeMatrix matrix_;
};

// J at every x in [lo, hi] (lo <= hi), when it is the same throughout: the
// counts at both ends proved and equal, so that no critical value lies in
// between (one count where lo == hi); the count at lo, or nullopt.
std::optional<Count> countThrough(CriticalCount& count, double lo, double hi);

}  // namespace stabcrit::frame
