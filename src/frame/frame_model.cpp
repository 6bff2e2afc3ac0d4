/*
 * Derives each bar's geometry and load ratio from the joints, in exact arithmetic throughout, so a
 * zero length is exactly zero.
 */
#include "frame/frame_model.h"

namespace stabcrit::frame {

ExactRational projectionX(const FrameModel& frame, const Bar& bar) {
  return frame.joints[bar.ends[1]].x - frame.joints[bar.ends[0]].x;
}

ExactRational projectionY(const FrameModel& frame, const Bar& bar) {
  return frame.joints[bar.ends[1]].y - frame.joints[bar.ends[0]].y;
}

ExactRational squaredLength(const FrameModel& frame, const Bar& bar) {
  const ExactRational dx = projectionX(frame, bar), dy = projectionY(frame, bar);
  return dx * dx + dy * dy;
}

ParameterReference referenceOf(const FrameModel& frame, const Bar& bar) {
  return ParameterReference{squaredLength(frame, bar), bar.axialForce, bar.bendingStiffness};
}

ExactRational loadRatio(const FrameModel& frame, const Bar& bar) {
  const ParameterReference& reference = frame.reference;
  // Without axial force the reference is not needed. Otherwise frame.reference must already be
  // set, since its squared length and force are divisors; the parameter bar itself gives exactly
  // 1.
  if (bar.axialForce.isZero()) return ExactRational(0);
  return squaredLength(frame, bar) / reference.squaredLength * (bar.axialForce / reference.axialForce) *
         (reference.bendingStiffness / bar.bendingStiffness);
}

}  // namespace stabcrit::frame
