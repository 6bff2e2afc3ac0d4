/*
 * Reduces the possible motions of a frame's joints to a numbered list of unknowns and expresses
 * the movement of joints and bars through them, in exact arithmetic. One Kinematics object is
 * filled in steps whose order matters: rotations are numbered first and size the bar list,
 * translations follow as a null-space basis, and the chord and elongation forms are then built
 * from those translations. A last elimination over the finished forms refuses a frame that can
 * move without deforming a bar. The functions at the end turn values of the unknowns back into
 * joint motions and end rotations, and give the unknowns names.
 */
#include "frame/kinematics.h"

#include <optional>

namespace stabcrit::frame {
namespace {

// The translations of the joints: each free direction a column, the
// inextensible bars' length conditions the rows; the null space's basis is
// the set of independent translations.
class TranslationBasis {
 public:
  // Columns are numbered joint by joint, x before y, skipping held directions. With joint 0 held
  // both ways and joint 1 free, column_ is {-1, -1, 0, 1} and directions_ is {(1,0), (1,1)}; the
  // two must stay inverse to each other.
  TranslationBasis(const FrameModel& frame, Kinematics& kinematics) : frame_(frame), kinematics_(kinematics) {
    column_.assign(frame.joints.size() * 2, -1);
    for (std::size_t j = 0; j < frame.joints.size(); ++j) {
      const Joint& joint = frame.joints[j];
      for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? joint.holdX : joint.holdY) continue;
        column_[j * 2 + static_cast<std::size_t>(axis)] = static_cast<int>(directions_.size());
        directions_.push_back({static_cast<int>(j), axis});
      }
    }
  }

  void build() {
    SparseElimination elimination(static_cast<int>(directions_.size()));
    for (const Bar& bar : frame_.bars) {
      // A bar with EA may change its length, so it sets no condition here; addChords records its
      // elongation instead.
      if (!bar.axialStiffness) elimination.add(lengthCondition(bar));
    }
    // Held directions are not written below, so their forms stay empty, which reads as zero.
    kinematics_.u.assign(frame_.joints.size(), {});
    kinematics_.v.assign(frame_.joints.size(), {});
    for (std::size_t c = 0; c < directions_.size(); ++c) {
      // A column without a pivot can be chosen at will and becomes one unknown. For a horizontal
      // inextensible bar from A to a later joint B, both free along x, the condition is uB = uA:
      // B's column is the pivot, so the unknown belongs to A and its null vector puts 1 into u of
      // both joints.
      if (!elimination.isFree(static_cast<int>(c))) continue;
      const int unknown = static_cast<int>(kinematics_.unknowns.size());
      const auto [joint, axis] = directions_[c];
      kinematics_.unknowns.push_back(Unknown{UnknownKind::Translation, joint, -1, -1, axis});
      for (const auto& [column, value] : elimination.nullVector(static_cast<int>(c))) {
        const auto [movedJoint, movedAxis] = directions_[static_cast<std::size_t>(column)];
        (movedAxis == 0 ? kinematics_.u : kinematics_.v)[static_cast<std::size_t>(movedJoint)][unknown] = value;
      }
    }
  }

 private:
  // dx (u_1 - u_0) + dy (v_1 - v_0) = 0 over the free directions.
  SparseVector lengthCondition(const Bar& bar) const {
    const ExactRational dx = projectionX(frame_, bar), dy = projectionY(frame_, bar);
    SparseVector row;
    for (int end = 0; end < 2; ++end) {
      const ExactRational sign(end == 0 ? -1 : 1);
      const std::size_t joint = static_cast<std::size_t>(bar.ends[end]);
      const int cu = column_[joint * 2], cv = column_[joint * 2 + 1];
      // A held direction has no column and no displacement, so its term drops out. With both ends
      // fully held the row stays empty and the elimination ignores it.
      if (cu >= 0 && !dx.isZero()) addMultiple(row, sign * dx, SparseVector{{cu, ExactRational(1)}});
      if (cv >= 0 && !dy.isZero()) addMultiple(row, sign * dy, SparseVector{{cv, ExactRational(1)}});
    }
    return row;
  }

  const FrameModel& frame_;
  Kinematics& kinematics_;
  std::vector<int> column_;                      // per joint and axis: its column, -1 when held
  std::vector<std::pair<int, int>> directions_;  // per column: joint and axis
};

void addRotations(const FrameModel& frame, Kinematics& kinematics) {
  kinematics.jointTurns.assign(frame.joints.size(), false);
  kinematics.jointRotation.assign(frame.joints.size(), -1);
  for (const Bar& bar : frame.bars)
    for (int end = 0; end < 2; ++end)
      if (!bar.hinged[end]) kinematics.jointTurns[static_cast<std::size_t>(bar.ends[end])] = true;
  for (std::size_t j = 0; j < frame.joints.size(); ++j) {
    // Two cases keep -1: a joint with hinged ends only, which has no rotation of its own, and a
    // joint whose rotation a support holds at zero. jointTurns tells them apart.
    if (!kinematics.jointTurns[j] || frame.joints[j].holdRotation) continue;
    kinematics.jointRotation[j] = static_cast<int>(kinematics.unknowns.size());
    kinematics.unknowns.push_back(Unknown{UnknownKind::JointRotation, static_cast<int>(j)});
  }
  kinematics.bars.assign(frame.bars.size(), {});
  for (std::size_t b = 0; b < frame.bars.size(); ++b) {
    const Bar& bar = frame.bars[b];
    for (int end = 0; end < 2; ++end) {
      const int joint = bar.ends[end];
      if (!bar.hinged[end]) {
        kinematics.bars[b].rotation[end] = kinematics.jointRotation[static_cast<std::size_t>(joint)];
        continue;
      }
      // A hinged end turns independently of its joint, so it gets an unknown even where a support
      // holds the joint's rotation.
      kinematics.bars[b].rotation[end] = static_cast<int>(kinematics.unknowns.size());
      kinematics.unknowns.push_back(Unknown{UnknownKind::EndRotation, joint, static_cast<int>(b), end});
    }
  }
}

void addChords(const FrameModel& frame, Kinematics& kinematics) {
  for (std::size_t b = 0; b < frame.bars.size(); ++b) {
    const Bar& bar = frame.bars[b];
    const ExactRational dx = projectionX(frame, bar), dy = projectionY(frame, bar);
    BarFreedoms& freedoms = kinematics.bars[b];
    for (int end = 0; end < 2; ++end) {
      const std::size_t joint = static_cast<std::size_t>(bar.ends[end]);
      // End 0 counts positive, which makes chord tau_0 - tau_1. For a horizontal bar with dx = 4
      // whose end 1 alone rises by 1, chord is -4 and the chord's rotation is 4/16 = 1/4.
      const ExactRational sign(end == 0 ? 1 : -1);
      addMultiple(freedoms.chord, -(sign * dy), kinematics.u[joint]);
      addMultiple(freedoms.chord, sign * dx, kinematics.v[joint]);
      // The signs are reversed here, because elongation is end 1 minus end 0. Without EA the
      // translation basis already keeps the length, so the form is left empty.
      if (bar.axialStiffness) {
        addMultiple(freedoms.elongation, -(sign * dx), kinematics.u[joint]);
        addMultiple(freedoms.elongation, -(sign * dy), kinematics.v[joint]);
      }
    }
  }
}

// The joint a motion of the unknowns moves: the first that translates, or
// else the first that turns.
int movingJoint(const FrameModel& frame, const Kinematics& kinematics, const SparseVector& motion) {
  auto moves = [&](const SparseVector& translation) {
    for (const auto& [unknown, value] : translation)
      if (motion.count(unknown)) return true;
    return false;
  };
  for (std::size_t j = 0; j < frame.joints.size(); ++j)
    if (moves(kinematics.u[j]) || moves(kinematics.v[j])) return static_cast<int>(j);
  // The motion must not be empty; a null vector meets this because it holds at least its own free
  // column.
  return kinematics.unknowns[static_cast<std::size_t>(motion.begin()->first)].joint;
}

// Every bar undeformed: both ends turning with the chord, and no lengthening
// where EA is given. A motion of the unknowns that does so is a mechanism.
std::optional<FrameProblem> mechanism(const FrameModel& frame, const Kinematics& kinematics) {
  const int unknowns = static_cast<int>(kinematics.unknowns.size());
  SparseElimination elimination(unknowns);
  for (std::size_t b = 0; b < frame.bars.size(); ++b) {
    const BarFreedoms& freedoms = kinematics.bars[b];
    const ExactRational inverseSquare = ExactRational(1) / squaredLength(frame, frame.bars[b]);
    for (int end = 0; end < 2; ++end) {
      SparseVector row;
      // The row states rotation + chord / L^2 = 0, so the end turns exactly as the chord does. A
      // held end adds no rotation term, and its row then demands that the chord not turn at all.
      addMultiple(row, inverseSquare, freedoms.chord);
      if (freedoms.rotation[end] >= 0)
        addMultiple(row, ExactRational(1), SparseVector{{freedoms.rotation[end], ExactRational(1)}});
      elimination.add(row);
    }
    if (frame.bars[b].axialStiffness) elimination.add(freedoms.elongation);
  }
  // Full rank leaves zero as the only motion that deforms no bar.
  if (elimination.rank() == unknowns) return std::nullopt;
  for (int c = 0; c < unknowns; ++c) {
    // Pivots fall on the last column of a row and rotations are numbered before translations, so
    // the free column can be a rotation. Its null vector still carries the translations tied to
    // it, which is why movingJoint receives the whole vector.
    if (!elimination.isFree(c)) continue;
    const Joint& joint =
        frame.joints[static_cast<std::size_t>(movingJoint(frame, kinematics, elimination.nullVector(c)))];
    return FrameProblem{Place{joint.place.line, 0},
                        "joint " + joint.name +
                            " moves freely: the frame is a mechanism (no bar resists that motion, so its stiffness "
                            "is singular at zero load)"};
  }
  return std::nullopt;
}

}  // namespace

std::variant<Kinematics, FrameProblem> buildKinematics(const FrameModel& frame) {
  Kinematics kinematics;
  addRotations(frame, kinematics);
  TranslationBasis translations(frame, kinematics);
  translations.build();
  addChords(frame, kinematics);
  if (auto problem = mechanism(frame, kinematics)) return *problem;
  return kinematics;
}

// values holds one number per unknown, indexed as in kinematics.unknowns. The exact coefficients
// are rounded to double only here, and an empty form sums to 0.
std::vector<JointMotion> jointMotions(const Kinematics& kinematics, const std::vector<double>& values) {
  auto value = [&](const SparseVector& form) {
    double sum = 0;
    for (const auto& [unknown, coefficient] : form)
      sum += coefficient.toDouble() * values[static_cast<std::size_t>(unknown)];
    return sum;
  };
  std::vector<JointMotion> motions(kinematics.u.size());
  for (std::size_t j = 0; j < motions.size(); ++j) {
    motions[j].u = value(kinematics.u[j]);
    motions[j].v = value(kinematics.v[j]);
    const int rotation = kinematics.jointRotation[j];
    motions[j].r = rotation >= 0 ? values[static_cast<std::size_t>(rotation)] : 0;
  }
  return motions;
}

// A rigid end stores the index of its joint's rotation and a hinged end its own, so one lookup
// serves both.
double endRotation(const Kinematics& kinematics, int bar, int end, const std::vector<double>& values) {
  const int unknown = kinematics.bars[static_cast<std::size_t>(bar)].rotation[end];
  return unknown >= 0 ? values[static_cast<std::size_t>(unknown)] : 0;
}

std::string unknownName(const FrameModel& frame, const Unknown& unknown) {
  const std::string& joint = frame.joints[static_cast<std::size_t>(unknown.joint)].name;
  switch (unknown.kind) {
    case UnknownKind::JointRotation: return "r " + joint;
    // Several bars may be hinged at one joint, so the bar's name is needed to tell their rotations
    // apart.
    case UnknownKind::EndRotation: return "r " + frame.bars[static_cast<std::size_t>(unknown.bar)].name + "@" + joint;
    case UnknownKind::Translation: return std::string(unknown.axis == 0 ? "u " : "v ") + joint;
  }
  return "?";
}

}  // namespace stabcrit::frame
