#pragma once
// The mode of a critical value. The bars that could reach one of their own
// clamped buckling values up to the value's hi are cut into pieces short
// enough never to reach one (a bar of nu below 2 pi has none), with rigid
// joints between: the same frame, whose stiffness matrix has no pole there,
// so that the mode is its null space at the value (by inverse iteration in
// double precision, one vector per multiplicity). The pieces' joints show a
// bar buckling between joints that stay put.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/critical_search.h"
#include "frame/frame_model.h"

namespace stabcrit::frame {

enum class ModeKind {
  Joint,   // the joints move, the bars follow their end values
  Member,  // the joints stay put; bars buckle between them
  Mixed,   // the joints move and a bar at its own clamped buckling value buckles on its own besides
};

struct JointDisplacement {
  double u = 0, v = 0;
  std::optional<double> r;  // none where no bar is rigidly joined
};

inline constexpr int BarSamples = 33;  // points along each bar, ends included

struct BucklingMode {
  ModeKind kind = ModeKind::Joint;
  // Scaled: the largest joint translation is 1; without one, the largest
  // joint rotation; for a member mode, the largest deflection of a bar.
  std::vector<JointDisplacement> joints;
  std::vector<int> ownBars;  // the bars that buckle on their own (member and mixed modes)
  // Per bar, the displacement (along x, along y) at BarSamples points from its first end to its second.
  std::vector<std::array<std::array<double, 2>, BarSamples>> bars;
};

struct ModeResult {
  std::vector<BucklingMode> modes;  // one per multiplicity
  std::string problem;              // why there are none
};

struct BarGeometry;
struct CutFrame;

// The modes of one frame's critical values, one value after another; the cut
// frame is kept while the values cut the bars alike.
class ModeSolver {
 public:
  explicit ModeSolver(const FrameModel& frame);
  ~ModeSolver();
  ModeSolver(const ModeSolver&) = delete;
  ModeSolver& operator=(const ModeSolver&) = delete;

  ModeResult modes(const CriticalValue& value);

 private:
  const FrameModel& frame_;
  std::vector<BarGeometry> bars_;
  std::vector<long> counts_;
  std::unique_ptr<CutFrame> cut_;
};

// The modes of one value.
ModeResult bucklingModes(const FrameModel& frame, const CriticalValue& value);

const char* modeKindName(ModeKind kind);

}  // namespace stabcrit::frame
