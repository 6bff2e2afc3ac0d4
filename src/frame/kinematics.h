#pragma once
// The unknowns of the displacement method for a frame: the rotation of every
// joint that a bar is rigidly joined to (unless a support holds it), the own
// rotation of every hinged bar end, and the independent translations, the
// basis of the joint translations that keep the length of every bar without
// EA (inextensible, as the classical method takes them) and that the supports
// allow. The basis is exact: each joint's translation is a sparse rational
// combination of unknowns.
#include <string>
#include <variant>
#include <vector>

#include "frame/frame_model.h"
#include "frame/frame_reader.h"
#include "frame/sparse_elimination.h"

namespace stabcrit::frame {

enum class UnknownKind { JointRotation, EndRotation, Translation };

struct Unknown {
  UnknownKind kind = UnknownKind::JointRotation;
  int joint = -1;  // the joint turning, the hinged end's joint, the joint moving
  int bar = -1;    // EndRotation: the bar, and its end (0 or 1)
  int end = -1;
  int axis = -1;  // Translation: 0 along x, 1 along y
};

// What a bar's deformation depends on, as combinations of unknowns.
struct BarFreedoms {
  // tau_0 - tau_1, with tau = -dy u + dx v at each end (dx, dy: the bar's
  // projections): the chord's rotation is -chord / L^2.
  SparseVector chord;
  int rotation[2] = {-1, -1};  // the unknown each end turns with; -1 where it is held
  SparseVector elongation;     // dx (u_1 - u_0) + dy (v_1 - v_0): L times the lengthening (bars with EA)
};

struct Kinematics {
  std::vector<Unknown> unknowns;
  std::vector<SparseVector> u, v;  // per joint
  std::vector<int> jointRotation;  // per joint: its unknown, or -1
  std::vector<bool> jointTurns;    // per joint: a bar is rigidly joined to it, so it has a rotation
  std::vector<BarFreedoms> bars;
};

// The unknowns; a frame that moves without deforming a bar (a mechanism,
// its stiffness singular at zero load) is refused, naming a joint that moves.
std::variant<Kinematics, FrameProblem> buildKinematics(const FrameModel& frame);

// Each joint's (u, v, r) and each hinged end's rotation for values of the unknowns.
struct JointMotion {
  double u = 0, v = 0, r = 0;
};
std::vector<JointMotion> jointMotions(const Kinematics& kinematics, const std::vector<double>& values);
double endRotation(const Kinematics& kinematics, int bar, int end, const std::vector<double>& values);

// The name of an unknown as reports show it: "r B", "r AB@A", "u C".
std::string unknownName(const FrameModel& frame, const Unknown& unknown);

}  // namespace stabcrit::frame
